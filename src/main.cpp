// The program's entry: one running copy, the data module, the main window with
// its login, then the dialogs that live for the whole run.
#include "all_windows.h"
#include "data_module.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "shell/single_instance.h"
#include "startup.h"
#include "windows/tdl.h"
#include "windows/tform1.h"
#include "ui/dialogs.h"
#include "ui/shop_application.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

namespace {

// With ZELQUA_SMOKE_EXIT set the program runs unattended: every message goes to
// standard error instead of a box, questions are answered "No" (or "Cancel"
// where there is no "No").
class SmokeDialogs : public zq::Dialogs {
public:
    void message(QWidget*, const QString& caption, const QString& text, zq::MsgIcon) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    }
    zq::Answer ask(QWidget* parent, const QString& caption, const QString& text, zq::Buttons buttons,
                   zq::MsgIcon icon) override
    {
        message(parent, caption, text, icon);
        return buttons == zq::Buttons::Ok || buttons == zq::Buttons::OkCancel ? zq::Answer::Cancel : zq::Answer::No;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool inputText(QWidget*, const QString&, const QString&, QString&, zq::TextEcho) override { return false; }
};

}  // namespace

int main(int argc, char* argv[])
{
    zq::ShopApplication app(argc, argv);
    QApplication::setApplicationName(zq::ApplicationTitle());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelqua.png")));
    // What the shipped files give and the program folder lacks (a new folder, a
    // deleted template) is put in before anything reads it.
    zq::PrepareProgramDir();
    zq::WriteShownTicksInEffect();

    const bool smoke = qEnvironmentVariableIsSet("ZELQUA_SMOKE_EXIT");
    SmokeDialogs smokeDialogs;
    if (smoke)
        zq::Dialogs::setInstance(&smokeDialogs);

    zq::SingleInstanceGuard guard(zq::ApplicationTitle());
    if (!guard.acquired()) {
        zq::dialogs().message(nullptr, zq::HintCaption, QStringLiteral("程序已运行！"), zq::MsgIcon::None);
        return 0;
    }

    zq::DataModule::instance();

    // Every window and action a menu item can reach; items left out stay disabled.
    zq::RegisterAllWindows();

    bool loggedIn = false;
    if (smoke) {
        // The login runs through the dialog's own handlers, typed as an operator would.
        zq::Tform1::setLoginRunner([&loggedIn](zq::Tdl& dialog) {
            dialog.show();
            dialog.Edit1->setText(QStringLiteral("sa"));
            dialog.Edit2->setText(QStringLiteral("806"));
            dialog.BitBtn4Click();
            loggedIn = dialog.result() == QDialog::Accepted;
            return dialog.result();
        });
    }

    zq::Tform1 mainWindow;
    if (!mainWindow.FormCreate())
        return smoke ? 1 : 0;
    zq::CreateStartupDialogs(&mainWindow);
    mainWindow.showMaximized();

    if (smoke) {
        QTimer::singleShot(1500, &mainWindow, [&mainWindow, &loggedIn] {
            const QString shot = qEnvironmentVariable("ZELQUA_SMOKE_SHOT");
            if (!shot.isEmpty() && !mainWindow.grab().save(shot))
                std::fprintf(stderr, "cannot save the screenshot %s\n", shot.toUtf8().constData());
            mainWindow.close();
            QApplication::exit(loggedIn && !mainWindow.isVisible() ? 0 : 1);
        });
    }
    return app.exec();
}
