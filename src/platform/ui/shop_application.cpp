#include "ui/shop_application.h"

#include "ui/dialogs.h"
#include "ui/print_service_wait.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <exception>
#include <new>

namespace zq {

namespace {

void reportEscaped(const QString& reason)
{
    QString text = QStringLiteral("操作没有完成，程序继续运行。");
    if (!reason.isEmpty())
        text += QStringLiteral("\n原因：") + reason;
    dialogs().message(QApplication::activeWindow(), HintCaption, text, MsgIcon::Error);
}

}  // namespace

ShopApplication::ShopApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The shop works in Chinese whatever the machine's language: dates, numbers and the
    // toolkit's own dialogs and buttons.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    InstallChineseTranslations();
    InstallPrintServiceWaitBox();
}

bool ShopApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // An action that asked for more memory than there is: it is dropped, the shop goes on.
        reportEscaped(QStringLiteral("内存不足。"));
    } catch (const std::exception& e) {
        reportEscaped(QString::fromUtf8(e.what()));
    } catch (...) {
        reportEscaped(QString());
    }
    return false;
}

QTranslator* InstallChineseTranslations()
{
    static QPointer<QTranslator> installed;  // once, however often asked
    if (installed)
        return installed;
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return translator;
}

}  // namespace zq
