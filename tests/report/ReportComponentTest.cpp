/*
 * Tests the report engine end to end through the recorders in the fixture. MessageLog collects
 * message boxes and PreviewLog counts previews, each only while it lives, so every test creates
 * them before the Report that could show anything. Variables are shared by the whole engine, so
 * tests that read them clear or set them first and do not rely on earlier tests. The cases cover
 * what loading a file reports, how expression errors reach the user, how variables are named and
 * replaced, and a data link the template needs but the report lacks.
 */
#include "ReportFixture.h"

#include "report/Report.h"
#include "report/TemplateReader.h"
#include "report/Variables.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

// A failed ASSERT here returns only from this helper, not from the calling test; the failure is
// still recorded and the test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// loadFromFile returns false only for a missing file; a file that exists but does not parse still
// returns true, and the parse error appears as a message box instead.
TEST(ReportComponent, LoadReportsOnlyWhetherTheFileExists)
{
    TempDir dir;
    MessageLog messages;
    PreviewLog previews;
    auto link = summaryLink(3);
    Report report;
    // The link is declared before the report, so it is destroyed after it; the report holds only
    // the raw pointer.
    report.addDataLink(link.get());

    // Missing: false, and nothing shown.
    EXPECT_FALSE(report.loadFromFile(dir.file(QStringLiteral("vuq_xstgjfp1.frf"))));
    EXPECT_TRUE(messages.boxes().empty());

    // Present but unreadable: true, the engine's own box, then no preview.
    const QString broken = dir.file(QStringLiteral("broken.frf"));
    writeFile(broken, "qelvan-report 1\nband data\n  link frDBDataSet1\n  height many\n");
    EXPECT_TRUE(report.loadFromFile(broken));
    ASSERT_EQ(messages.boxes().size(), 1u);
    const auto& box = messages.boxes()[0];
    EXPECT_EQ(box.icon, app::MessageIcon::Error);
    EXPECT_EQ(box.caption, QStringLiteral("报表"));
    EXPECT_EQ(box.text, QStringLiteral("无法读取报表文件 broken.frf：第 4 行：“height”的值无效：many"));
    // After the failed parse there is no usable layout, so showReport fails without opening a
    // preview or moving the data link.
    EXPECT_FALSE(report.showReport());
    EXPECT_EQ(previews.shown(), 0);
    EXPECT_EQ(link->moves(), 0);

    // A good template after a broken one loads and previews again.
    ASSERT_TRUE(report.loadFromFile(defaultTemplatePath()));
    // The default template refers to the summary variables; without them, preparing would fail on
    // unknown variables.
    setSummaryVariables();
    EXPECT_TRUE(report.showReport());
    EXPECT_EQ(previews.shown(), 1);
    // Still one box: the successful preview added no message.
    EXPECT_EQ(messages.boxes().size(), 1u);
}

TEST(ReportComponent, ExpressionErrorsNameTheObjectAndShowNoPreview)
{
    // Each case puts one text object, "bad", holding content and an optional display format, into
    // the summary band and gives the exact message expected.
    struct Case {
        const char* name;
        const char* content;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown variable", "合计：[nosuch]", "",
         "报表对象“bad”的表达式“[nosuch]”有错误：未知的变量“nosuch”"},
        {"unknown field", "[frDBDataSet1.\"NOPE00\"]", "",
         "报表对象“bad”的表达式“[frDBDataSet1.\"NOPE00\"]”有错误：数据连接“frDBDataSet1”没有字段“NOPE00”"},
        {"unknown link", "[frDBDataSet9.\"SPDM00\"]", "",
         "报表对象“bad”的表达式“[frDBDataSet9.\"SPDM00\"]”有错误：未知的数据连接“frDBDataSet9”"},
        {"bad format", "[frDBDataSet1.\"JE0000\"]", "0;0;0;0",
         "报表对象“bad”的表达式“[frDBDataSet1.\"JE0000\"]”有错误：显示格式“0;0;0;0”无效"},
        {"unterminated bracket", "合计 [SLHJ", "", "报表对象“bad”的表达式“[SLHJ”有错误：缺少“]”"},
        {"unknown built-in", "[@weekday]", "", "报表对象“bad”的表达式“[@weekday]”有错误：未知的系统值“@weekday”"},
        {"empty brackets", "[ ]", "", "报表对象“bad”的表达式“[ ]”有错误：表达式为空"},
        {"function over a text", "[divide(cxrq, SLHJ)]", "",
         "报表对象“bad”的表达式“[divide(cxrq, SLHJ)]”有错误：“2024-01-01  至  2024-01-31”不是数字"},
        {"arguments missing", "[divide(JEHJ)]", "", "报表对象“bad”的表达式“[divide(JEHJ)]”有错误：函数“divide”需要 2 个参数"},
        {"empty argument", "[divide(JEHJ, )]", "",
         "报表对象“bad”的表达式“[divide(JEHJ, )]”有错误：函数“divide”的参数为空"},
        {"unknown argument", "[capital(nosuch)]", "",
         "报表对象“bad”的表达式“[capital(nosuch)]”有错误：未知的变量“nosuch”"},
        {"unknown field argument", "[capital(frDBDataSet1.NOPE00)]", "",
         "报表对象“bad”的表达式“[capital(frDBDataSet1.NOPE00)]”有错误：数据连接“frDBDataSet1”没有字段“NOPE00”"},
    };
    // Other tests change or add variables, so the set is rebuilt. The "function over a text" case
    // relies on this: cxrq is set to "2024-01-01  至  2024-01-31", which divide cannot read as a
    // number.
    clearVariables();
    setSummaryVariables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog messages;
        PreviewLog previews;
        auto link = summaryLink(3);
        // A fresh template for each case, because "bad" is appended to it.
        ReportTemplate t = readTemplateFile(defaultTemplatePath());
        TextObject bad;
        bad.name = QStringLiteral("bad");
        bad.rect = QRectF(0, 0, 20, 5);
        bad.content = QString::fromUtf8(c.content);
        bad.format = QString::fromUtf8(c.format);
        // Every summary band gets the object; the default template has one.
        for (Band& band : t.bands)
            if (band.kind == BandKind::Summary)
                band.objects.push_back(bad);
        Report report;
        report.addDataLink(link.get());
        report.setLayout(std::move(t));

        // An expression error must leave no half-prepared pages behind, as well as showing no
        // preview.
        EXPECT_FALSE(report.showReport());
        EXPECT_EQ(previews.shown(), 0);
        EXPECT_TRUE(report.prepared().isEmpty());
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(c.expected));
        EXPECT_EQ(messages.boxes()[0].icon, app::MessageIcon::Error);
    }
}

// Variable names ignore case: setting GSMC replaces gsmc's value but keeps the first spelling and
// its place in the order.
TEST(ReportComponent, VariablesAreEngineWideAndReplacedByName)
{
    clearVariables();
    setVariable(QStringLiteral("gsmc"), QStringLiteral("甲公司"));
    setVariable(QStringLiteral("cxrq"), QStringLiteral("2024-01-01  至  2024-01-02"));
    setVariable(QStringLiteral("GSMC"), QStringLiteral("乙公司"));   // same variable, new value
    EXPECT_EQ(variableNames(), (QStringList{"gsmc", "cxrq"}));
    EXPECT_EQ(variable(QStringLiteral("gsmc")).toString(), QStringLiteral("乙公司"));
    EXPECT_FALSE(hasVariable(QStringLiteral("SLHJ")));

    // A report made later sees them; numbers take the object's format.
    setVariable(QStringLiteral("total"), 1234.5);
    Report report;
    // "[[" is a literal "[", so "[total] [[元]" with format ",0.00" and the pinned separators turns
    // 1234.5 into "1,234.50 [元]".
    report.setLayout(parseTemplate(QStringLiteral("qelvan-report 1\nband title\n  height 10\n"
                                                  "text a\n  rect 0 0 50 5\n  content [gsmc]\n"
                                                  "text b\n  rect 0 5 50 5\n  format ,0.00\n  content [total] [[元]\n")));
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(textsOf(report.prepared(), QStringLiteral("a")), QStringList{"乙公司"});
    EXPECT_EQ(textsOf(report.prepared(), QStringLiteral("b")), QStringList{"1,234.50 [元]"});
}

// No data link is added, so the data band's frDBDataSet1 cannot be resolved and prepare fails with
// a box naming it.
TEST(ReportComponent, MissingDataLinkIsReported)
{
    MessageLog messages;
    Report report;
    report.setLayout(readTemplateFile(defaultTemplatePath()));
    setSummaryVariables();
    EXPECT_FALSE(report.prepare());
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.contains(QStringLiteral("frDBDataSet1")));
}

} // namespace
