// The program installed with cmake --install into a prefix the user cannot write, started as an ordinary user
// (nobody, when the tests run as root) with a home of its own: it keeps its settings in $XDG_CONFIG_HOME/sorvanta,
// and a setting changed there outlives the next run, which rewrites the file; it loads its web-engine module from
// the install. The desktop entry passes desktop-file-validate and names an installed program and icon.

#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sorvanta::test::readFileBytes;
using sorvanta::test::waitUntil;
using sorvanta::test::writeFileBytes;

constexpr int processTimeoutMs = 120000;

// Runs program with arguments to its end; its output, or why it failed, in *output.
bool runToEnd(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(processTimeoutMs);
    *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Every folder below root (root too) made read-only for everyone, as an install under /usr is to its users.
void makeReadOnly(const QString& root)
{
    QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList all{root};
    while (folders.hasNext())
        all << folders.next();
    for (const QString& folder : all)
        ::chmod(QFile::encodeName(folder).constData(), 0555);
}

class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);   // the ordinary user must reach in
        QString output;
        ASSERT_TRUE(runToEnd(QStringLiteral(SORVANTA_CMAKE),
                             {"--install", QStringLiteral(SORVANTA_BUILD_DIR), "--prefix", prefix}, &output))
            << output.toStdString();
        makeReadOnly(prefix);
        for (const QString& folder : {home, config, state, runtime})
            ASSERT_TRUE(QDir().mkpath(folder));
        // The probe is copied where the ordinary user can read it (the build folder may be below /root).
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORVANTA_MESSAGE_BOX_PROBE), probe));
        if (asRoot) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            for (const QString& folder : {user, home, config, state, runtime})
                ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
    }

    void TearDown() override
    {
        program.kill();
        program.waitForFinished(10000);
        // root.remove() needs the prefix writable again; files the ordinary user made are root's to remove.
        QDirIterator folders(root.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        while (folders.hasNext())
            ::chmod(QFile::encodeName(folders.next()).constData(), 0755);
    }

    // Starts the installed program as the ordinary user, offscreen; the probe writes down the boxes it shows and,
    // with quit, closes the main window at once and answers the quit question Yes.
    void start(const QStringList& arguments, bool quit)
    {
        QFile::remove(boxesFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"SORVANTA_HOME", "SORVANTA_HTML_ENGINE", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), probe);
        environment.insert(QStringLiteral("SORVANTA_TEST_BOXES"), boxesFile);
        if (quit)
            environment.insert(QStringLiteral("SORVANTA_TEST_QUIT"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const QString executable = prefix + "/bin/sorvanta";
        if (asRoot)
            program.start(QStringLiteral("setpriv"),
                          QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", executable} + arguments);
        else
            program.start(executable, arguments);
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    }

    // Runs the installed program once, quitting at once, to its end; the boxes it showed in *boxes.
    void runOnce(QString* boxes)
    {
        ASSERT_NO_FATAL_FAILURE(start({}, true));
        const bool ended = waitUntil([&] { return program.state() == QProcess::NotRunning; }, processTimeoutMs);
        const QString output = QString::fromLocal8Bit(program.readAll());
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << output.toStdString();
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        *boxes = QString::fromUtf8(readFileBytes(boxesFile));
    }

    const bool asRoot = ::geteuid() == 0;
    QTemporaryDir root;
    const QString prefix = root.path() + "/prefix";
    const QString user = root.path() + "/user";
    const QString home = user + "/home";
    const QString config = user + "/config";
    const QString state = user + "/state";
    const QString runtime = user + "/runtime";
    const QString probe = root.path() + "/message_box_probe.so";
    const QString boxesFile = user + "/boxes.txt";
    QProcess program;
};

const QString quitQuestion = QStringLiteral("Attention\tDo you want to quit the program?\n");

// The file's identity: the program writes a new file and renames it over the old one.
ino_t inodeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(InstalledProgramTest, KeepsItsSettingsInTheConfigFolderAcrossRuns)
{
    QString boxes;
    ASSERT_NO_FATAL_FAILURE(runOnce(&boxes));
    EXPECT_EQ(boxes.toStdString(), quitQuestion.toStdString());   // no failed save was reported
    const QString folder = config + "/sorvanta/";
    ASSERT_TRUE(QFileInfo(folder + "setupkrn.ini").isFile());
    EXPECT_TRUE(QFileInfo(folder + "setupprj.ini").isFile());
    EXPECT_TRUE(QFileInfo(folder + "attach.idx").isFile());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // The user changes the DNS server (the second field of the line after "<Mail Info>"); the next run reads
    // it and writes the settings back at its end.
    QByteArray settings = readFileBytes(folder + "setupkrn.ini");
    const qsizetype mailInfo = settings.indexOf("<Mail Info>\r\n0^127.0.0.1^");
    ASSERT_GE(mailInfo, 0) << settings.constData();
    settings.replace(mailInfo, qsizetype(strlen("<Mail Info>\r\n0^127.0.0.1^")), "<Mail Info>\r\n0^192.0.2.53^");
    writeFileBytes(folder + "setupkrn.ini", settings);
    const ino_t edited = inodeOf(folder + "setupkrn.ini");

    ASSERT_NO_FATAL_FAILURE(runOnce(&boxes));
    EXPECT_EQ(boxes.toStdString(), quitQuestion.toStdString());
    EXPECT_NE(inodeOf(folder + "setupkrn.ini"), edited) << "the settings were not written again";
    EXPECT_EQ(readFileBytes(folder + "setupkrn.ini"), settings);
}

// An HTML project opened from the command line asks for the page at once: the installed program loads the
// web-engine module from the install (not from beside itself, where it is not) and says nothing is missing.
TEST_F(InstalledProgramTest, LoadsItsWebEngineModuleFromTheInstall)
{
    const QString project = user + "/Mailing.eml";
    writeFileBytes(project, "[Common]\r\nSubject=Hello\r\nHtml=1\r\n");
    writeFileBytes(user + "/Mailing.htm", "<html><body><p>kept</p></body></html>\r\n");
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("-v"), project, QStringLiteral("editor")}, false));
    const QString module = QStringLiteral("/sorvanta_html_engine.so\n");
    const auto maps = [&] { return readFileBytes(QStringLiteral("/proc/%1/maps").arg(program.processId())); };
    const bool loaded = waitUntil([&] {
        return program.state() != QProcess::Running || QFile::exists(boxesFile)
               || QString::fromLatin1(maps()).contains(module);
    }, processTimeoutMs);
    const QString mapped = QString::fromLatin1(maps());
    ASSERT_TRUE(loaded && program.state() == QProcess::Running)
        << QString::fromLocal8Bit(program.readAll()).toStdString();
    const qsizetype at = mapped.indexOf(module);
    ASSERT_GE(at, 0);
    const qsizetype lineStart = mapped.lastIndexOf(u'\n', at) + 1;
    EXPECT_TRUE(mapped.mid(lineStart, at - lineStart).contains(" " + prefix + "/")) << mapped.toStdString();
    EXPECT_FALSE(QFile::exists(boxesFile)) << readFileBytes(boxesFile).constData();
}

TEST_F(InstalledProgramTest, DesktopEntryIsValidAndNamesTheInstalledProgramAndIcon)
{
    const QString entry = prefix + "/share/applications/sorvanta.desktop";
    QString output;
    EXPECT_TRUE(runToEnd(QStringLiteral("desktop-file-validate"), {entry}, &output)) << output.toStdString();
    const QString text = QString::fromUtf8(readFileBytes(entry));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=sorvanta\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=sorvanta\n"))) << text.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + "/bin/sorvanta").isExecutable());
    EXPECT_TRUE(QFileInfo(prefix + "/share/icons/hicolor/scalable/apps/sorvanta.svg").isFile());
    EXPECT_TRUE(QFileInfo(prefix + "/share/sorvanta/charset.txt").isFile());
}

}  // namespace
