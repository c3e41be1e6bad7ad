// The profile manager's texts and those of its list of applications, in both languages:
// { English, Chinese }.
#pragma once

#include "config/language.h"

// In a namespace of their own: short names such as kNewLabel stay apart from other windows' texts.
namespace tarsel::profile_texts {

// Each text is a pair {English, Chinese}. The caption and the title share their English but differ
// in Chinese, so they are kept as two entries.
inline constexpr DialogText kManagerCaption{u"Profile", u"配置管理"};
inline constexpr DialogText kManagerTitle{u"Profile", u"配置"};
inline constexpr DialogText kNewLabel{u"New", u"新建"};
inline constexpr DialogText kDeleteLabel{u"Delete", u"删除"};
// Ends in a colon with no line break, unlike the notices below that end in "\n".
inline constexpr DialogText kWriteFailed{u"The profile could not be written:",
                                         u"无法写入配置文件："};
inline constexpr DialogText kTooMany{u"Only Create Six Profile mostly\n", u"最多可以存储6个配置\n"};
inline constexpr DialogText kKeepOne{u"Please keep a profile\n", u"请至少保留一个配置文件"};
// Both languages name the same two byte sizes, so a change to those sizes must be made in both
// strings.
inline constexpr DialogText kNotAProfile{
    u"This file is not a profile: a profile file holds 10060 or 206920 bytes. Nothing was "
    u"loaded.\n",
    u"此文件不是配置文件：配置文件为 10060 或 206920 字节。未加载任何内容。\n"};
inline constexpr DialogText kEmptyProfile{
    u"This profile is empty. Save a configuration into it first; nothing was loaded.\n",
    u"此配置为空，请先将配置保存到其中。未加载任何内容。\n"};
// The three places named must stay the same in both languages.
inline constexpr DialogText kExportOntoOwnFiles{
    u"A profile cannot be exported onto keymap.bin, MacroDefine.bin or a file in Configure: the "
    u"program keeps its own data there. Choose another file; nothing was saved.\n",
    u"配置不能导出到 keymap.bin、MacroDefine.bin 或 Configure "
    u"文件夹中的文件：程序的数据保存在那里。请选择其他文件；未保存任何内容。\n"};
// The Chinese version quotes the symbols with full-width marks; the rules it states must match
// those in the English version.
inline constexpr DialogText kBadName{
    u"A profile name cannot be empty, contain '/', or be '.' or '..'.\n",
    u"配置名称不能为空，不能包含“/”，也不能是“.”或“..”。\n"};
// Both prefixes end in a space, so the copied name follows after it.
inline constexpr DialogText kCopyPrefix{u"Copy of ", u"复制 "};
inline constexpr DialogText kExportFailed{u"The exported copy could not be written:",
                                          u"无法写入导出的文件："};
inline constexpr DialogText kReadFailed{u"The file could not be read:", u"无法读取文件："};
inline constexpr DialogText kConfirmDelete{u"Delete current profile ?", u"删除当前配置文件吗"};
inline constexpr DialogText kDeleteFailed{u"The profile could not be deleted:",
                                          u"无法删除配置文件："};
// The application notices are single sentences with no trailing line break.
inline constexpr DialogText kAppNotUtf8{u"An application name must be UTF-8 text.",
                                        u"应用程序名称必须是 UTF-8 文本。"};
// The example executable name appears unchanged in both languages.
inline constexpr DialogText kAppNotANameOrPath{
    u"An application is the file name of its executable (such as hl2_linux) or an absolute path "
    u"(starting with /).",
    u"应用程序为其可执行文件的文件名（如 hl2_linux）或绝对路径（以 / 开头）。"};
inline constexpr DialogText kAppLineBreak{u"An application name cannot hold a line break.",
                                          u"应用程序名称不能包含换行。"};
inline constexpr DialogText kAppComment{u"An application name cannot start with '#'.",
                                        u"应用程序名称不能以“#”开头。"};
inline constexpr DialogText kAppsTitle{u"Applications", u"应用程序"};
// Read and write failures end in a colon and a line break.
inline constexpr DialogText kAppsReadFailed{u"The list of applications cannot be read:\n",
                                            u"无法读取应用程序列表：\n"};
inline constexpr DialogText kAppsWriteFailed{u"The list of applications could not be written:\n",
                                             u"无法写入应用程序列表：\n"};
inline constexpr DialogText kSelectAppToRemove{u"Please select an application to remove.",
                                               u"请选择要移除的应用程序。"};
inline constexpr DialogText kChooseApp{u"Choose an application", u"选择应用程序"};
// The pattern "(*)" is the same in both languages.
inline constexpr DialogText kAllFiles{u"All files (*)", u"所有文件 (*)"};
inline constexpr DialogText kAddExecutable{u"Add an executable...", u"添加可执行文件..."};
inline constexpr DialogText kAddByName{u"Add by name...", u"按名称添加..."};
inline constexpr DialogText kRemoveLabel{u"Remove", u"移除"};
inline constexpr DialogText kAddLabel{u"Add", u"添加"};

}  // namespace tarsel::profile_texts
