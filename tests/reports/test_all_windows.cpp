// Every window the menu can open opens, comes forward on a second choice and
// closes again, with the real registrations of the program.
#include "support/all_windows_test.h"
#include "windows/tform1.h"

#include <QApplication>
#include <QPointer>

namespace zq::test {

TEST_F(AllWindowsTest, EveryRegisteredWindowOpensOnceAndCloses)
{
    saveBackgroundPicture();
    Tform1 main;
    main.SetupQX();
    main.show();
    CreateStartupDialogs(&main);
    const QStringList windows = windowItems();
    ASSERT_FALSE(windows.isEmpty());
    for (const QString& key : windows) {
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> first = main.OpenWindow(key);
        ASSERT_TRUE(first) << "no window";
        QApplication::processEvents();
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(first->windowTitle().isEmpty());
        EXPECT_EQ(main.OpenWindow(key), first.data()) << "a second choice brings the same window forward";
        CloseHostWindow(first);
        QApplication::processEvents();
        EXPECT_TRUE(!first || !first->isVisible());
    }
    // Nothing asked anything of the operator along the way.
    for (const ShownDialog& shown : dialogs.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

}  // namespace zq::test
