/*
 * A modal dialog that asks for a colour and a quantity for each size of one product. Callers set
 * the product with setProduct, show the dialog, and after it is accepted read colour() and
 * sizes(). Each showing refills the colours from bm_SM and reopens the sizes of bm_CM into
 * Query_SPCM, which the grid edits. While the dialog is shown, an application-wide event filter
 * makes "+" confirm. SizeDialog hands out the instance registered at startup under "TXSDCM", or
 * else one made on first use.
 */
#include "windows/txsdcm.h"

#include "data_module.h"
#include "master_data_form.h"
#include "startup.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString& Caption = HintCaption;
}

TXSDCM::TXSDCM(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TXSDCM"));
    setWindowTitle(QStringLiteral("数量选择"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(320, 400);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("颜色："), this));
    TYS = new QComboBox(this);
    TYS->setObjectName(QStringLiteral("TYS"));
    TYS->setEditable(true);
    // The first showing keeps this text, because FormShow restores whatever text was left in the
    // box.
    TYS->setCurrentText(QStringLiteral("通用"));
    top->addWidget(TYS, 1);
    layout->addLayout(top);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);

    auto* navigator = new DbNavigator(NavigatorButtons::Short, this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    layout->addWidget(navigator);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEnterMovesToNextCell(true);
    DBGridEh1->setRecordSet(&Query_SPCM);
    layout->addWidget(DBGridEh1, 1);
    // No confirmation: the list is this showing's scratch copy.
    connect(navigator, &DbNavigator::insert, this, [this] {
        // Query_SPCM is closed when FormShow's openTable failed, so there is then no list to add
        // rows to.
        if (Query_SPCM.isOpen())
            DBGridEh1->appendRow();
    });
    connect(navigator, &DbNavigator::remove, this, [this] {
        if (!Query_SPCM.isOpen() || Query_SPCM.currentRow() < 0)
            return;
        // The open cell edit is dropped first, so it is not written into a row that is about to be
        // deleted.
        DBGridEh1->cancelEdit();
        Query_SPCM.deleteRow(Query_SPCM.currentRow());
    });

    Button1 = MakeButton(this, "Button1", QStringLiteral("确 定"));
    Button2 = MakeButton(this, "Button2", QStringLiteral("退 出"));
    layout->addLayout(ButtonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &TXSDCM::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TXSDCM::Button2Click);
}

TXSDCM::~TXSDCM()
{
    // The grid goes before the list it shows.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

// Only stored here; FormShow reads these values, so set them before showing the dialog.
void TXSDCM::setProduct(const QString& code, const QString& name)
{
    productCode_ = code;
    productName_ = name;
}

void TXSDCM::FormShow()
{
    // Colours afresh, the text as it was left.
    const QString kept = TYS->currentText();
    {
        // Clearing and refilling the box emits no signals while the blocker lives.
        const QSignalBlocker block(TYS);
        TYS->clear();
        try {
            Statement s = db().prepare(QStringLiteral("SELECT MC FROM bm_SM ORDER BY BM ASC"));
            while (s.step())
                TYS->addItem(s.value(0).toString());
        } catch (const std::exception& e) {
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        }
        // The box is editable, so a kept text that is not among the colours still comes back.
        TYS->setCurrentText(kept);
    }
    Label2->setText(productCode_ + QLatin1Char(':') + productName_);

    // Every showing starts from the quantities stored with the sizes.
    try {
        Query_SPCM.openTable(db(), QStringLiteral("bm_CM"), {}, {}, QStringLiteral("MC ASC"));
    } catch (const std::exception& e) {
        // On failure the list stays closed, so the grid shows nothing and sizes() returns an empty
        // list.
        Query_SPCM.close();
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    DBGridEh1->setColumns({QStringLiteral("MC"), QStringLiteral("SL")});
    DBGridEh1->setColumnTitle(QStringLiteral("MC"), QStringLiteral("尺码"));
    DBGridEh1->setColumnTitle(QStringLiteral("SL"), QStringLiteral("数量"));
    DBGridEh1->setColumnReadOnly(QStringLiteral("MC"));
    // A quantity is accepted only when its trimmed text passes typedTextValue; otherwise the
    // operator is warned and the text is rejected.
    Query_SPCM.setTextCheck(QStringLiteral("SL"), [this](int, const QString& text) {
        QVariant value;
        if (RecordSet::typedTextValue(text.trimmed(), true, false, value))
            return true;
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数量！").arg(text), MsgIcon::Warning);
        return false;
    });
    // The cursor starts on the first size's quantity, ready for typing.
    if (!Query_SPCM.isEmpty())
        DBGridEh1->setCurrentCell(0, QStringLiteral("SL"));
}

void TXSDCM::Button1Click()
{
    // The cell being typed is committed before the post, so the last edit reaches the list.
    DBGridEh1->commitEdit();
    if (Query_SPCM.isOpen())
        Query_SPCM.post();
    accept();
}

void TXSDCM::Button2Click()
{
    DBGridEh1->cancelEdit();
    reject();
}

QString TXSDCM::colour() const
{
    return TYS->currentText();
}

// Returns one entry per row, in MC order, including rows whose quantity was left unchanged.
QList<SizeQuantity> TXSDCM::sizes() const
{
    QList<SizeQuantity> list;
    if (!Query_SPCM.isOpen())
        return list;
    for (int row = 0; row < Query_SPCM.rowCount(); ++row)
        list.append({Query_SPCM.value(row, QStringLiteral("MC")).toString(),
                     Decimal::fromVariant(Query_SPCM.value(row, QStringLiteral("SL")))});
    return list;
}

void TXSDCM::showEvent(QShowEvent* event)
{
    FormShow();
    // Centres the dialog on its own screen, or on the primary screen when it has none.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // "+" anywhere in the dialog, the cell editors included, confirms.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TXSDCM::hideEvent(QHideEvent* event)
{
    // Removing the filter here stops "+" from being caught in other windows after the dialog
    // hides.
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

bool TXSDCM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsPlusKey(static_cast<QKeyEvent*>(event))) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees every object in the application, so "+" confirms only when the key goes
        // to the dialog or one of its children, such as a grid cell editor.
        if (w && (w == this || isAncestorOf(w))) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TXSDCM* SizeDialog()
{
    if (auto* shared = qobject_cast<TXSDCM*>(StartupDialog(QStringLiteral("TXSDCM"))))
        return shared;
    // The QPointer turns null if this dialog is deleted, so a new one is made on the next call.
    static QPointer<TXSDCM> own;
    if (!own)
        own = new TXSDCM;
    return own;
}

}  // namespace zq
