// The key-assignment dialog's texts in both languages: { English, Chinese }.
#pragma once

#include <array>
#include <string_view>

#include "config/language.h"

namespace tarsel {

inline constexpr DialogText kCaptionPrefix{u"Current Key:", u"当前按键:"};
// The order is the KeyMapPage order, 0 Single/Combine to 3 Advance.
inline constexpr std::array<DialogText, 4> kTabCaptions{{{u"Single/Combine", u"单键/组合键"},
                                                         {u"Macro", u"宏"},
                                                         {u"Basic", u"基本功能"},
                                                         {u"Advance", u"高级功能"}}};
inline constexpr DialogText kSingleLabel{u"Single", u"单键"};
inline constexpr DialogText kCombineLabel{u"Combine", u"组合键"};
inline constexpr DialogText kDisableLabel{u"Disable", u"禁用按钮"};
inline constexpr DialogText kDefaultLabel{u"Default", u"初始值"};
inline constexpr DialogText kCancelLabel{u"Cancel", u"取消"};
inline constexpr DialogText kSaveLabel{u"Save", u"保存"};
// Shown in place of a function when a category, not one of its sub items, is the selection.
inline constexpr DialogText kSelectSubItem{u"Please select Sub item", u"请选择子项"};
inline constexpr DialogText kDeleteAll{u"Delete All", u"全部删除"};

// The function tree: top-level items, and the function items under the three categories.
struct FunctionCategory {
  DialogText name;
  bool isCategory;  // false: the item is itself a function
};
// Search and Run are functions themselves; only Media, Shortcut and Windows hold function items
// below them. The Windows entry has the same text in both languages.
inline constexpr std::array<FunctionCategory, 5> kTreeTopLevel{{{{u"Search", u"搜索"}, false},
                                                                {{u"Run", u"运行"}, false},
                                                                {{u"Media", u"多媒体"}, true},
                                                                {{u"Shortcut", u"快捷健"}, true},
                                                                {{u"Windows", u"Windows"}, true}}};

// The Advance page.
inline constexpr std::array<DialogText, 4> kHostRowLabels{{{u"Play Sound", u"播放声音"},
                                                           {u"Startup", u"启动程序"},
                                                           {u"Open File", u"打开文件"},
                                                           {u"Open Folder", u"打开目录"}}};
// A plain string, not a DialogText, so the folder picker's title is English in either language.
inline constexpr std::u16string_view kFolderPickerTitle = u"modification path";
// Both texts end in a newline, which is part of the string as stored.
inline constexpr DialogText kSelectFolder{u"Please select a folder\n", u"请选择文件夹\n"};
// The English and Chinese texts both give 255 characters as the longest path that can be stored.
inline constexpr DialogText kPathTooLong{
    u"The chosen path is longer than 255 characters and cannot be stored.",
    u"所选路径超过 255 个字符，无法保存。"};
// For a path whose characters cannot be stored, whatever its length.
inline constexpr DialogText kPathNotStorable{
    u"The chosen path contains characters that cannot be stored.", u"所选路径包含无法保存的字符。"};
// The name of the file picker's filter for all files.
inline constexpr DialogText kAllFilesFilter{u"All files", u"所有文件"};

}  // namespace tarsel
