// The macro manager's texts in both languages: { English, Chinese }.
#pragma once

#include "config/language.h"

// In a namespace of their own: short names such as kNewLabel stay apart from other windows' texts.
namespace tarsel::macro_texts {

inline constexpr DialogText kManagerTitle{u"Macro Manager", u"宏管理器"};
inline constexpr DialogText kSelectMacroLabel{u"Select Macro", u"选择宏"};
inline constexpr DialogText kSequenceLabel{u"Keystrobe Sequence", u"按键系列"};
inline constexpr DialogText kOptionsLabel{u"Options", u"录制选项"};
inline constexpr DialogText kLoopsLabel{u"Number of Loops", u"循环次数"};
inline constexpr DialogText kNewLabel{u"New", u"新建"};
inline constexpr DialogText kDeleteLabel{u"Delete", u"删除"};
inline constexpr DialogText kOkLabel{u"OK", u"确认"};
inline constexpr DialogText kCancelLabel{u"Cancel", u"取消"};
// Shown when recording is asked for with no macro selected.
inline constexpr DialogText kSelectToRecord{u"Please select a Macro file to record \n",
                                            u"请选择一个宏指令文件录制\n"};
// Shown both when recording cannot start and when an Insert Before or Insert After capture cannot
// start.
inline constexpr DialogText kCaptureUnavailable{
    u"Keys cannot be captured right now, so nothing was recorded. The macro is unchanged.",
    u"当前无法捕获按键，未录制任何内容。宏保持不变。"};
// Shown after a capture ends with CaptureFull, and when a menu insert finds no room.
inline constexpr DialogText kFullNoInsert{
    u"The macro is full, so nothing more can be inserted. Delete some events to make room.",
    u"宏已满，无法再插入。请先删除一些事件以腾出空间。"};
// The title used for the delete confirmation, the delete refusal and the edit-delay notice.
inline constexpr DialogText kManagerShortTitle{u"Macro Manager", u"宏管理"};
inline constexpr DialogText kConfirmDelete{u"Confirm to delete?", u"确认删除吗？"};
// Shown after a confirmed delete finds no macro selected.
inline constexpr DialogText kSelectToDelete{u"Please select a Macro file to delete\n",
                                            u"请选择一个宏指令文件删除\n"};
// Shown when recording stops by itself because the macro is full.
inline constexpr DialogText kFullRecordingStopped{
    u"The macro is full, so recording has stopped. The keys recorded so far are kept.",
    u"宏已满，录制已停止。已录制的按键已保留。"};
// The three actions offered in each mouse button's submenu.
inline constexpr DialogText kMouseDown{u"Down", u"压下"};
inline constexpr DialogText kMouseUp{u"Up", u"释放"};
inline constexpr DialogText kMouseClick{u"Click", u"单击"};
// Context menu items of the event list: they capture keys before or after the selected row.
inline constexpr DialogText kInsertBefore{u"Insert Before", u"在之前开始录入"};
inline constexpr DialogText kInsertAfter{u"Insert After", u"在之后开始录入"};
inline constexpr DialogText kInsertMouseKey{u"Insert Mouse Key", u"插入鼠标按键"};
inline constexpr DialogText kLeftButton{u"Left", u"左键"};
inline constexpr DialogText kRightButton{u"Right", u"右键"};
inline constexpr DialogText kMiddleButton{u"Middle", u"中健"};
inline constexpr DialogText kInsertDelay{u"Insert Delay", u"插入延迟"};
// Shown when Insert Delay is chosen and the editor answers that the row is a delay already.
inline constexpr DialogText kEditDelay{u"Please edit current delay\n", u"请编辑当前延时\n"};
// Shown when an edited delay is refused because the macro is full; the row keeps its old delay.
inline constexpr DialogText kFullDelayLimit{
    u"The macro is full, so this delay cannot be longer than 126 ms. Delete some events to make "
    u"room.",
    u"宏已满，此延迟不能超过 126 毫秒。请先删除一些事件以腾出空间。"};
// The record button, as the capture stands.
inline constexpr DialogText kStartRecording{u"Start Recording", u"开始录制"};
// The record button's text while the editor reports the button as on.
inline constexpr DialogText kStopRecording{u"Stop Recording", u"停止录制"};

}  // namespace tarsel::macro_texts
