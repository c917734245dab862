#include "x_session.h"

#include "support/screen_checks.h"
#include "vantrel_core/app_theme.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString title = QStringLiteral("Vantrel Pantrix");

/// The real program, started on the session's display in a home of its own.
class HostRun {
public:
    HostRun(const XSession& x, const QString& home) : x(x)
    {
        program.setProcessEnvironment(freshHome(home, x.display()));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PANTRIX_HOST_BIN), {});
    }
    ~HostRun()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    /// Waits for the program to end; its exit code, or -1 when it crashed or did not end.
    int finish()
    {
        if (!program.waitForFinished(20000))
            return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    const XSession& x;
    QProcess program;
};

/// Grabs the window until `drawn` holds for the picture (the first frames may
/// still be the splash); the last picture.
QImage waitForPicture(const XSession& x, const QString& id, const std::function<bool(const QImage&)>& drawn)
{
    QImage last;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        last = x.grab(id);
        if (!last.isNull() && drawn(last))
            break;
        QThread::msleep(200);
    }
    return last;
}

/// The "Sign in" button is drawn: a row of the primary colour far wider than
/// the splash's spinner, which has the same colour.
bool signInShown(const QImage& img)
{
    const AppTheme light = buildAppTheme(Brightness::Light);
    for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = near(img.pixelColor(x, y), light.colors.primary, 10) ? run + 1 : 0;
            if (run >= img.width() / 4)
                return true;
        }
    }
    return false;
}

} // namespace

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x.error().isEmpty())
            GTEST_FAIL() << x.error().toStdString();
    }
    XSession x;
    QTemporaryDir home;
};

// A first start in an empty home: the window comes up with the app's title,
// draws the sign-in screen (the theme's surface with the wide filled "Sign in"
// button), closes on Ctrl+W and the program exits with 0.
TEST_F(HostProgram, OpensDrawsTheFirstScreenAndClosesCleanly)
{
    HostRun run(x, home.path());
    const auto id = x.waitForWindow(title);
    ASSERT_TRUE(id) << "no window titled " << title.toStdString();
    EXPECT_EQ(x.windowName(*id), title);

    const AppTheme light = buildAppTheme(Brightness::Light);
    const QImage shot = waitForPicture(x, *id, signInShown);
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir::temp().filePath(QStringLiteral("pantrix-host-first-screen.png")));
    EXPECT_TRUE(signInShown(shot)) << "the window never showed the Sign in button";
    const Dominant ground = dominantColor(shot, shot.rect());
    EXPECT_TRUE(near(ground.color, light.colors.surface, 6)) << ground.color.name().toStdString();
    EXPECT_GT(ground.share, 0.5);
    // Text is drawn: the theme's text colour shows in the middle.
    EXPECT_TRUE(hasPixelNear(shot, QRect(0, shot.height() / 4, shot.width(), shot.height() / 2), light.colors.onSurface, 40));

    EXPECT_TRUE(x.key(*id, QStringLiteral("ctrl+w")));
    EXPECT_EQ(run.finish(), 0);
}

// The window opens where and as large as it was when it last closed; on the
// first start it is centred on the screen rather than in a corner.
TEST_F(HostProgram, OpensWhereItLastClosed)
{
    {
        HostRun first(x, home.path());
        const auto id = x.waitForWindow(title);
        ASSERT_TRUE(id);
        const QRect opened = x.windowFrame(*id);
        EXPECT_EQ(opened.size(), QSize(960, 720));
        EXPECT_EQ(opened.center(), QRect(0, 0, 1280, 800).center()) << opened.x() << "," << opened.y();
        ASSERT_EQ(x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), *id, QStringLiteral("700"), QStringLiteral("560")}).exitCode, 0);
        ASSERT_EQ(x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), *id, QStringLiteral("40"), QStringLiteral("30")}).exitCode, 0);
        QDeadlineTimer deadline(10000);
        while (x.windowFrame(*id) != QRect(40, 30, 700, 560) && !deadline.hasExpired())
            QThread::msleep(100);
        ASSERT_EQ(x.windowFrame(*id), QRect(40, 30, 700, 560));
        EXPECT_TRUE(signInShown(waitForPicture(x, *id, signInShown)));
        EXPECT_TRUE(x.key(*id, QStringLiteral("ctrl+q")));
        EXPECT_EQ(first.finish(), 0);
    }
    HostRun second(x, home.path());
    const auto id = x.waitForWindow(title);
    ASSERT_TRUE(id);
    EXPECT_EQ(x.windowFrame(*id), QRect(40, 30, 700, 560));
    // The window takes keys once the app is drawn in it (not the splash).
    EXPECT_TRUE(signInShown(waitForPicture(x, *id, signInShown)));
    EXPECT_TRUE(x.key(*id, QStringLiteral("ctrl+w")));
    EXPECT_EQ(second.finish(), 0);
}
