/*
 * Tests that SafeFile and saveWholeFile replace a file either completely or not at all, working in
 * real temporary folders. Each test writes the old content, runs a save, then checks the bytes,
 * the mode bits, any symlink, the folder listing and the Chinese reason that systemErrorReason
 * gives. Faults come from the process-wide hook in detail::setWriteFaultHook, which gets the
 * offset and size of each write and returns an errno or 0. FaultHook scopes that hook to one
 * block. The kill test runs this same binary as a child, passes it the target through an
 * environment variable, and waits for a stdout marker before sending SIGKILL.
 */
#include "app/SafeFile.h"
#include "app/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qelvan::app;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Yields an empty array when the file cannot be opened, so a later comparison fails instead of
    // the test stopping here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion in a void helper only returns from the helper, so the calling test goes on
    // and fails at its own later checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    // Hidden is included so that dot-named leftovers of a save are counted too. The listing keeps
    // the default QDir name sort, which the expected lists follow.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Clearing the hook in the destructor means the next loop iteration or test writes without faults,
// even if an assertion leaves the scope early.
struct FaultHook {
    explicit FaultHook(detail::WriteFaultHook hook) { detail::setWriteFaultHook(std::move(hook)); }
    ~FaultHook() { detail::setWriteFaultHook({}); }
};

// 500 copies of a 10-byte line, 5000 bytes in all.
const QByteArray kOld = QByteArray("old bytes\n").repeated(500);

QByteArray newBytes()
{
    QByteArray bytes;
    // Gives 108890 bytes: 10×2 + 90×3 + 900×4 + 9000×5 + 10000×6. That is more than kOld and more
    // than the 60000-byte fault point, but less than the 200000-byte file in the first test.
    for (int i = 0; i < 20000; ++i)
        bytes += QByteArray::number(i) + ',';
    return bytes;
}

TEST(SafeFile, ReplacesWholeKeepingRightsAndLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.csv"));
    // A longer old file must not leave its tail behind.
    writeFile(path, QByteArray(200000, 'x'));
    // A mode that a fresh file would not get by default, so the later stat shows the save kept the
    // target's rights.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(path, link));

    QString message;
    // The link is passed, yet the test expects the real file replaced and the link to stay a
    // symlink, so the save has to write through the link rather than over it.
    ASSERT_TRUE(saveWholeFile(link, newBytes(), &message)) << message.toStdString();
    EXPECT_EQ(readAll(path), newBytes());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Exactly the two original names, so no temporary file outlived the save.
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("link.csv"), QStringLiteral("汇总.csv")}));

    // A new file, and a library writing by name.
    const QString fresh = dir.filePath(QStringLiteral("new.bin"));
    SafeFile file(fresh);
    ASSERT_TRUE(file.open());
    {
        // The library opens pathForWriting by name while SafeFile holds it open; the target name
        // itself must not exist until commit (checked below).
        QFile byName(file.pathForWriting());
        ASSERT_TRUE(byName.open(QIODevice::WriteOnly)) << file.pathForWriting().toStdString();
        byName.write("written by name, %%EOF");
    }
    EXPECT_EQ(file.tail(5), "%%EOF");
    // Asking for more bytes than were written returns all 22 of them.
    EXPECT_EQ(file.tail(1000), "written by name, %%EOF");
    EXPECT_FALSE(QFileInfo::exists(fresh));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readAll(fresh), "written by name, %%EOF");
    // The link, the summary file and new.bin; nothing else.
    EXPECT_EQ(entries(dir.path()).size(), 3);
}

// Whatever fails, wherever in the file: the old bytes stay, nothing else
// appears, and the reason is the user's.
TEST(SafeFile, FailedWritesLeaveTheOldFileAndNameTheReason)
{
    const struct {
        const char* name;
        qint64 at;
        int error;
        const char16_t* reason;
    } cases[] = {
        {"disk full at once", 0, ENOSPC, u"磁盘空间不足"},
        {"disk full after 8 KiB", 8192, ENOSPC, u"磁盘空间不足"},
        {"quota", 4096, EDQUOT, u"超出了磁盘配额"},
        {"broken disk", 100, EIO, u"磁盘读写出错"},
        {"file too large", 60000, EFBIG, u"文件太大"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("报表.pdf"));
        writeFile(path, kOld);
        // Any write whose end passes c.at fails. With at 0 every non-empty write fails, because
        // offset + size > 0.
        FaultHook fault([&](qint64 offset, qint64 size) { return offset + size > c.at ? c.error : 0; });

        SafeFile file(path);
        ASSERT_TRUE(file.open());
        // Written in pieces, the way a writer streams a file.
        const QByteArray bytes = newBytes();
        // 1000-byte pieces, so the last piece is the 890-byte remainder.
        for (qsizetype i = 0; i < bytes.size(); i += 1000)
            file.write(bytes.mid(i, 1000));
        // write results are ignored here; the failure has to surface at commit.
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorReason(), QString::fromUtf16(c.reason));
        EXPECT_EQ(file.errorMessage(), QStringLiteral("无法写入文件“%1”：%2").arg(path, QString::fromUtf16(c.reason)));
        EXPECT_EQ(readAll(path), kOld);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("报表.pdf")});
    }
}

TEST(SafeFile, UnwritableTargetsAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file that the second case uses as if it were a folder.
    writeFile(dir.filePath(QStringLiteral("plain.txt")), "not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Snapshot taken so the end of the test can prove that the refused saves created nothing.
    const QStringList before = entries(dir.path());
    const struct {
        const char* name;
        QString path;
        const char16_t* reason;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/x.pdf")), u"文件夹不存在"},
        {"file used as a folder", dir.filePath(QStringLiteral("plain.txt/x.pdf")), u"路径中有一部分不是文件夹"},
        {"folder as the target", dir.filePath(QStringLiteral("folder")), u"这是一个文件夹"},
        {"device as the target", QStringLiteral("/dev/null"), u"这不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        QString reason;
        EXPECT_FALSE(saveWholeFile(c.path, "bytes", &message, &reason));
        EXPECT_EQ(reason, QString::fromUtf16(c.reason));
        EXPECT_TRUE(message.startsWith(QStringLiteral("无法写入文件“%1”：").arg(c.path))) << message.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

TEST(SystemError, ReasonsAreChineseAndNoneIsLost)
{
    // ENOENT reads differently by access: for a write it means the folder is missing, for a read
    // the file.
    EXPECT_EQ(systemErrorReason(ENOENT, FileAccess::Write), QStringLiteral("文件夹不存在"));
    EXPECT_EQ(systemErrorReason(ENOENT, FileAccess::Read), QStringLiteral("文件不存在"));
    EXPECT_EQ(systemErrorReason(EACCES), QStringLiteral("没有权限"));
    EXPECT_EQ(systemErrorReason(EROFS), QStringLiteral("磁盘是只读的"));
    // An errno without a phrase keeps the system's own words and number.
    const QString other = systemErrorReason(EPROTO);
    // The fallback starts with the errno in the prefix; the size check asks for text after that
    // prefix, namely the system's own message.
    EXPECT_TRUE(other.startsWith(QStringLiteral("系统错误 %1（").arg(EPROTO))) << other.toStdString();
    EXPECT_GT(other.size(), 10);
}

// The writer is killed in the middle of its save: the target keeps its
// bytes and no temporary file is left in the folder. The child is this
// test program again, stopped by the fault seam half-way.
TEST(SafeFile, KilledWriterLeavesTheOldFileAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.xlsx"));
    writeFile(path, kOld);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELVAN_SAFEFILE_CHILD_TARGET"), path);
    child.setProcessEnvironment(env);
    // /proc/self/exe resolves to this test binary; the filter makes the child run only the child
    // test.
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=SafeFileChild.WritesUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // The loop stops once the marker arrives, or when 30 seconds pass with no output.
    while (!said.contains("half-way") && child.waitForReadyRead(30000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("half-way")) << said.toStdString();
    // SIGKILL gives SafeFile no chance to clean up, so whatever remains is what the file system
    // keeps.
    child.kill();   // SIGKILL
    ASSERT_TRUE(child.waitForFinished());

    EXPECT_EQ(readAll(path), kOld);
    // The old bytes are checked first; the listing is only checked where the folder supports
    // O_TMPFILE, because otherwise a named temporary stays behind.
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "this file system has no unnamed files; a named temporary file stays after a kill";
    ::close(probe);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("汇总.xlsx")});
}

// Only run by the test above, as its child.
TEST(SafeFileChild, WritesUntilKilled)
{
    const QString target = qEnvironmentVariable("QELVAN_SAFEFILE_CHILD_TARGET");
    // Empty in a normal run of the whole suite, so the test does nothing there.
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledWriterLeavesTheOldFileAndNothingElse";
    FaultHook stop([](qint64 offset, qint64) {
        // 64 blocks of 4096 make 262144 bytes. The hook blocks once a write starts at 64 KiB,
        // inside the stream and before commit.
        if (offset >= 65536) {
            std::puts("half-way");
            // The pipe to the parent buffers stdout fully; without the flush the parent would
            // never see the marker and would time out.
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        return 0;
    });
    SafeFile file(target);
    ASSERT_TRUE(file.open());
    const QByteArray block(4096, 'n');
    for (int i = 0; i < 64; ++i)
        file.write(block);
    file.commit();
}

} // namespace
