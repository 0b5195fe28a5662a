#pragma once
// The program's application object. It works in Chinese (China) whatever the system's
// language: the default locale and the toolkit's own Chinese texts are set at once.
// An exception that escapes an event handler (a button's click, a key, a timer) is
// shown to the operator as a message and the program goes on: nothing a handler
// throws may end the program and lose the work of the other open windows.
#include <QApplication>

class QTranslator;

namespace zq {

class ShopApplication : public QApplication {
public:
    ShopApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads the toolkit's own Simplified Chinese texts (file dialogs, standard buttons)
// from its translations folder (package qt6-translations-l10n) into the
// application, once. Returns the installed translator, or null when the files are missing.
QTranslator* InstallChineseTranslations();

}  // namespace zq
