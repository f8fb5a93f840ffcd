/*
 * Checks where the panel appears, in which form, and whether there is a display to show it on.
 * Placement is tested first as plain arithmetic on fixed rectangles and then with real windows on
 * the primary screen. The form and the display check depend only on the values each row passes in,
 * so desktops other than the one running the tests are covered too. Rows set SCOPED_TRACE, so a
 * failure names its case.
 */
#include "app/PanelWindow.h"
#include "app/DisplayAvailability.h"
#include "app/PopupPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Content that asks for a fixed size, as the panel's view does.
class SizedContent : public QWidget
{
public:
    explicit SizedContent(QSize size) : m_size(size) {}
    // A fixed hint tells the test exactly which size the window has to take from its content.
    [[nodiscard]] QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

QString describe(const QRect& rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

TEST(PopupPlacement, centresOnTheAnchorAndStaysInsideTheAvailableArea)
{
    // A second screen right of and below the first, minus a top bar: nothing starts at 0.
    const QRect available(100, 50, 1000, 700);
    // The area spans x from 100 up to 1100 and y from 50 up to 750, so a panel 380 wide can start
    // at x = 720 at most, and one 500 high at y = 250 at most.
    const QSize panel(380, 500);
    struct Row
    {
        const char* name;
        QSize size;
        QRect anchor;
        QRect expected;
    };
    // The expected positions leave 4 pixels between icon and panel. Top right: the icon ends at y
    // = 72, so the panel starts at 76; centring would put x near 891, which is cut to 720. Bottom
    // left: 730 - 4 - 500 = 226, and a negative x is raised to 100. Cursor: 600 - 190 = 410, but
    // starting at 305 the panel would end at 805, so it is lifted to 250.
    const QList<Row> rows{
        // An icon in the top-right corner: below it, pushed left to the edge.
        {"icon top right", panel, QRect(1070, 50, 22, 22), QRect(720, 76, 380, 500)},
        // An icon in a bottom panel on the left: above it, pushed right to the edge.
        {"icon bottom left", panel, QRect(110, 730, 22, 20), QRect(100, 226, 380, 500)},
        // The cursor in the upper half, too low for the panel to fit under it: lifted.
        {"cursor upper half", panel, QRect(600, 300, 1, 1), QRect(410, 250, 380, 500)},
        // Larger than the screen: shrunk to it.
        {"too large", QSize(1200, 800), QRect(600, 300, 1, 1), QRect(100, 50, 1000, 700)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect placed = PopupPlacement::place(row.size, row.anchor, available);
        EXPECT_EQ(placed, row.expected) << describe(placed).toStdString();
        // This also guards the table: an expected rectangle edited to lie outside the area fails
        // here even if the placement agrees with it.
        EXPECT_TRUE(available.contains(placed)) << describe(placed).toStdString();
    }
}

TEST(PanelWindow, aPopupIsSizedToItsContentAndClampedToTheScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // The height stays 20 pixels below the available height, so the window need not be shrunk and
    // its size can be compared with the hint. An area 1080 high gives 480, one 400 high gives 380.
    const QSize hint(380, std::min(480, available.height() - 20));
    struct Row
    {
        const char* name;
        QRect anchor;
    };
    // The first two anchors are single pixels in opposite corners. The last lies entirely off the
    // screen, so placement cannot rely on the anchor being inside the area.
    const QList<Row> rows{
        {"bottom right corner", QRect(available.bottomRight() - QPoint(1, 1), QSize(1, 1))},
        {"top left corner", QRect(available.topLeft(), QSize(1, 1))},
        {"beyond the right edge", QRect(available.right() + 40, available.top() + 5, 22, 22)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelWindow window(new SizedContent(hint), PanelWindow::Presentation::popup);
        window.showAt(row.anchor);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.size(), hint);
        // frameGeometry() includes any window decoration, which size() above leaves out, so the
        // frame has to fit on the screen as well.
        EXPECT_TRUE(available.contains(window.frameGeometry())) << describe(window.frameGeometry()).toStdString();
        // The click on the icon toggles it away.
        window.toggle(row.anchor);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(PanelWindow, theDesktopChoosesHowThePanelIsPresented)
{
    using Presentation = PanelWindow::Presentation;
    struct Row
    {
        bool windowed;
        bool trayAvailable;
        QString platform;
        Presentation expected;
    };
    // A request for a window, or a missing tray, decides first, whatever the platform. Otherwise
    // xcb gets a popup and Wayland a dialog, since a Wayland client cannot position its own
    // top-level window at screen coordinates. The "wayland-egl" row rules out an exact comparison
    // with "wayland".
    const QList<Row> rows{
        {false, true, u"xcb"_s, Presentation::popup},          {false, true, u"wayland"_s, Presentation::dialog},
        {false, true, u"wayland-egl"_s, Presentation::dialog}, {false, false, u"xcb"_s, Presentation::window},
        {true, true, u"xcb"_s, Presentation::window},          {true, true, u"wayland"_s, Presentation::window},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform.toStdString() + (row.windowed ? " windowed" : "") +
                     (row.trayAvailable ? " tray" : " no tray"));
        EXPECT_EQ(PanelWindow::presentationFor(row.windowed, row.trayAvailable, row.platform), row.expected);
    }
    // The chosen form has to reach the window flags: a popup is frameless, while a window keeps
    // its decoration. Flags are set at construction, so neither window is shown.
    PanelWindow window(new SizedContent(QSize(380, 400)), Presentation::window);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    PanelWindow popup(new SizedContent(QSize(380, 400)), Presentation::popup);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(DisplayAvailability, findsAWaylandSocketOrAnXDisplay)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // An ordinary file takes the socket's place, so the check may look only for the path's
    // existence and must not try to connect or test the file type.
    QFile socketStandIn(runtime.filePath(u"wayland-7"_s));
    ASSERT_TRUE(socketStandIn.open(QIODevice::WriteOnly));
    struct Row
    {
        const char* name;
        QList<std::pair<QString, QString>> variables;
        bool expected;
    };
    // A bare Wayland name is looked up in XDG_RUNTIME_DIR, while an absolute path is used as it
    // stands. For X, ":4711" is local and needs its socket, which the host must not have; a
    // display with a host name is accepted without a check. An empty DISPLAY counts as none.
    const QList<Row> rows{
        {"nothing", {}, false},
        {"wayland socket present", {{u"WAYLAND_DISPLAY"_s, u"wayland-7"_s}}, true},
        {"wayland socket absent", {{u"WAYLAND_DISPLAY"_s, u"wayland-8"_s}}, false},
        {"wayland socket by path", {{u"WAYLAND_DISPLAY"_s, runtime.filePath(u"wayland-7"_s)}}, true},
        {"local X display without its socket", {{u"DISPLAY"_s, u":4711"_s}}, false},
        {"remote X display", {{u"DISPLAY"_s, u"workstation:10.0"_s}}, true},
        {"empty X display", {{u"DISPLAY"_s, QString()}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The environment is built from nothing for each row, so the DISPLAY or WAYLAND_DISPLAY of
        // the session running the tests cannot influence the result.
        QProcessEnvironment environment;
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        for (const auto& [name, value] : row.variables)
            environment.insert(name, value);
        EXPECT_EQ(DisplayAvailability::hasDisplay(environment), row.expected);
    }
}
