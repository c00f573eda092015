/*
 * Holds the preview's commands and toolbar layout as static tables built on first use.
 * previewCommands lists each PreviewCommand once, with its object name, caption, shortcut and tip.
 * previewCommand looks a row up by value. previewToolbar orders the commands, separators and the
 * zoom and page boxes from left to right, and the window creates its actions from the first table
 * and arranges them by the last.
 */
#include "PreviewCommands.h"

#include <algorithm>

namespace qelvan::report {

const std::vector<PreviewCommandSpec>& previewCommands()
{
    using C = PreviewCommand;
    // Rows with {} as key have no shortcut, and their tooltip is the tip alone; rows with standard
    // keys such as Find take the platform's binding, so the native text shown can differ between
    // systems.
    static const std::vector<PreviewCommandSpec> table = {
        {C::WholePage, QStringLiteral("zoomWholePage"), QStringLiteral("整页"), {},
         QStringLiteral("整页显示")},
        {C::PageWidth, QStringLiteral("zoomPageWidth"), QStringLiteral("页宽"), {},
         QStringLiteral("按页宽显示")},
        {C::Zoom100, QStringLiteral("zoom100"), QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_0),
         QStringLiteral("实际大小")},
        {C::ZoomOut, QStringLiteral("zoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
         QStringLiteral("缩小显示")},
        {C::ZoomIn, QStringLiteral("zoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn,
         QStringLiteral("放大显示")},
        {C::FirstPage, QStringLiteral("firstPage"), QStringLiteral("首页"), QKeySequence(Qt::Key_Home),
         QStringLiteral("第一页")},
        {C::PreviousPage, QStringLiteral("previousPage"), QStringLiteral("上页"), QKeySequence(Qt::Key_PageUp),
         QStringLiteral("上一页")},
        {C::NextPage, QStringLiteral("nextPage"), QStringLiteral("下页"), QKeySequence(Qt::Key_PageDown),
         QStringLiteral("下一页")},
        {C::LastPage, QStringLiteral("lastPage"), QStringLiteral("末页"), QKeySequence(Qt::Key_End),
         QStringLiteral("最后一页")},
        {C::Open, QStringLiteral("open"), QStringLiteral("打开"), QKeySequence::Open,
         QStringLiteral("打开保存过的报表文件")},
        {C::Save, QStringLiteral("save"), QStringLiteral("保存"), QKeySequence::Save,
         QStringLiteral("保存为报表文件或 PDF 文件")},
        {C::ExportPdf, QStringLiteral("exportPdf"), QStringLiteral("导出PDF"), QKeySequence(Qt::CTRL | Qt::Key_E),
         QStringLiteral("导出为 PDF 文件")},
        {C::Print, QStringLiteral("print"), QStringLiteral("打印"), QKeySequence::Print,
         QStringLiteral("打印报表")},
        {C::Find, QStringLiteral("find"), QStringLiteral("查找"), QKeySequence::Find,
         QStringLiteral("查找文字")},
        {C::FindNext, QStringLiteral("findNext"), QStringLiteral("下一个"), QKeySequence::FindNext,
         QStringLiteral("查找下一个")},
        {C::FindPrevious, QStringLiteral("findPrevious"), QStringLiteral("上一个"), QKeySequence::FindPrevious,
         QStringLiteral("查找上一个")},
        {C::Help, QStringLiteral("help"), QStringLiteral("帮助"), QKeySequence::HelpContents,
         QStringLiteral("预览帮助")},
        {C::Close, QStringLiteral("exit"), QStringLiteral("关闭"), QKeySequence(Qt::Key_Escape),
         QStringLiteral("关闭预览")},
    };
    return table;
}

const PreviewCommandSpec& previewCommand(PreviewCommand command)
{
    const auto& table = previewCommands();
    // Each of the enum's eighteen values has a row above, so the search always finds one; a
    // command added to the enum must get a row before it is looked up here.
    return *std::find_if(table.begin(), table.end(),
                         [command](const PreviewCommandSpec& spec) { return spec.command == command; });
}

const std::vector<ToolbarPlace>& previewToolbar()
{
    using C = PreviewCommand;
    using K = ToolbarPlace::Kind;
    // FindNext and FindPrevious have no place here and are reached by their shortcuts only. The
    // page box sits between the previous-page and next-page buttons, and each Command place must
    // name a command that previewCommands lists.
    static const std::vector<ToolbarPlace> places = {
        {K::ZoomBox},          {K::Command, C::WholePage},    {K::Command, C::PageWidth},
        {K::Command, C::Zoom100}, {K::Command, C::ZoomOut},   {K::Command, C::ZoomIn},
        {K::Separator},
        {K::Command, C::FirstPage}, {K::Command, C::PreviousPage}, {K::PageBox},
        {K::Command, C::NextPage},  {K::Command, C::LastPage},
        {K::Separator},
        {K::Command, C::Open}, {K::Command, C::Save}, {K::Command, C::ExportPdf}, {K::Command, C::Print}, {K::Command, C::Find},
        {K::Separator},
        {K::Command, C::Help}, {K::Command, C::Close},
    };
    return places;
}

} // namespace qelvan::report
