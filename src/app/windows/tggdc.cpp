/*
 * A small tool window that stays on top and moves the listed tables to or from files in one
 * folder. The operator picks the folder, one of three modes (import with append, import with
 * replace, or export) and a format (Excel or Dat); Start then passes these to ExportTables or
 * ImportTables. A progress callback from those calls drives both the inline bar and a modal
 * progress dialog. The folder comes from setting dc_tlj, or Backup under the program folder when
 * that is empty, and is written back whenever the window hides or closes. Construction also clears
 * the transfer selection flags in the database and ignores a database error.
 */
#include "windows/tggdc.h"

#include "data_module.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "table_transfer.h"
#include "ui/dialogs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace zq {

namespace {
// Caption used for every message box this window shows.
const QString& kTip = HintColonCaption;

// Sets an object name on each radio button, so code can find the button by that name.
QRadioButton* radio(const char* name, const QString& text, QWidget* parent)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}
}  // namespace

TGGDC::TGGDC(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TGGDC"));
    setWindowTitle(QStringLiteral("数据导入导出"));
    setFixedSize(324, 177);

    auto* label = new QLabel(QStringLiteral("文件存放位置："), this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter turns a mouse release on this icon into
    // Image1Click.
    Image1->installEventFilter(this);

    auto* group1 = new QGroupBox(QStringLiteral("导入导出选择"), this);
    group1->setObjectName(QStringLiteral("RadioGroup1"));
    ImportAppend = radio("ImportAppend", QStringLiteral("导入添加"), group1);
    ImportReplace = radio("ImportReplace", QStringLiteral("导入替换"), group1);
    Export = radio("Export", QStringLiteral("导出"), group1);
    // Export is the starting choice, so a plain Start never imports by accident.
    Export->setChecked(true);
    auto* g1 = new QVBoxLayout(group1);
    g1->setContentsMargins(6, 2, 6, 2);
    for (QRadioButton* r : {ImportAppend, ImportReplace, Export})
        g1->addWidget(r);

    auto* group2 = new QGroupBox(QStringLiteral("文件类型"), this);
    group2->setObjectName(QStringLiteral("RadioGroup2"));
    FormatExcel = radio("FormatExcel", QStringLiteral("Excel"), group2);
    FormatDat = radio("FormatDat", QStringLiteral("Dat"), group2);
    FormatDat->setChecked(true);
    auto* g2 = new QVBoxLayout(group2);
    g2->setContentsMargins(6, 2, 6, 2);
    g2->addWidget(FormatExcel);
    g2->addWidget(FormatDat);

    SpeedButton1 = new QPushButton(QStringLiteral("开始"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(label);
    folderRow->addWidget(LabeledEdit1, 1);
    folderRow->addWidget(Image1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(group1);
    groups->addWidget(group2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();
    groups->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(folderRow);
    layout->addLayout(groups);
    layout->addWidget(ProgressBar1);

    connect(SpeedButton1, &QPushButton::clicked, this, &TGGDC::SpeedButton1Click);
    // Exit closes the window, which passes through closeEvent and stores the folder.
    connect(SpeedButton2, &QPushButton::clicked, this, &QWidget::close);

    QString folder = ReadSetting(settings::dc_tlj);
    if (folder.isEmpty())
        folder = ProgramDir() + QStringLiteral("/Backup");
    LabeledEdit1->setText(folder);
    // The selection flag of every listed table starts cleared.
    if (dm().connected()) {
        try {
            ClearTransferSelection(db());
        } catch (const DbError&) {
        }
    }
}

void TGGDC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring runs after the base showEvent, when the fixed size already applies.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TGGDC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TGGDC::Image1Click()
{
    const QString folder = dialogs().chooseFolder(this, QStringLiteral("我的电脑"), LabeledEdit1->text());
    // A cancelled chooser returns an empty string, and the typed folder stays.
    if (!folder.isEmpty())
        LabeledEdit1->setText(folder);
}

void TGGDC::SpeedButton1Click()
{
    // Without a database connection, Start does nothing and shows no message.
    if (!dm().connected())
        return;
    const QString folder = ResolvePath(LabeledEdit1->text());
    const TransferFormat format = FormatExcel->isChecked() ? TransferFormat::Excel : TransferFormat::Dat;
    QStringList names;
    try {
        // If the table list cannot be read, names stays empty and the transfer call still runs.
        names = TransferTableNames(db());
    } catch (const DbError&) {
    }
    // With 12 tables the range is 0..12 and the callback reports 1..12; with none it is 0..1
    // rather than 0..0, so the bar does not turn into a busy indicator.
    ProgressBar1->setRange(0, std::max(int(names.size()), 1));
    const bool exporting = Export->isChecked();
    // A big table takes a while: a modal dialog names the table and its rows so far,
    // and the windows keep painting (nothing else can be used meanwhile).
    QProgressDialog busy(this);
    busy.setObjectName(QStringLiteral("TransferProgress"));
    busy.setWindowTitle(windowTitle());
    busy.setCancelButton(nullptr);
    // A range of 0..0 shows a busy indicator, and without a cancel button the transfer cannot be
    // stopped from the dialog.
    busy.setRange(0, 0);
    busy.setWindowModality(Qt::ApplicationModal);
    // The dialog appears only once the work has lasted 500 ms, so quick transfers never flash it.
    busy.setMinimumDuration(500);
    auto progress = [&](int n, qint64 rows) {
        ProgressBar1->setValue(n);
        // n is the 1-based index of the current table; values outside the list, such as 0, show an
        // empty table name.
        const QString table = n >= 1 && n <= names.size() ? names.at(n - 1) : QString();
        busy.setLabelText((exporting ? QStringLiteral("正在导出 %1：%2 行") : QStringLiteral("正在导入 %1：%2 行"))
                              .arg(table)
                              .arg(rows));
        // Calling setValue gives the dialog its chance to check the minimum duration and show
        // itself.
        busy.setValue(0);
        QCoreApplication::processEvents();
    };

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TransferOutcome outcome;
    if (exporting)
        outcome = ExportTables(db(), folder, format, progress);
    else
        outcome = ImportTables(db(), folder, format,
                               ImportReplace->isChecked() ? ImportMode::Replace : ImportMode::Append, progress);
    // The progress dialog is hidden before the result message appears.
    busy.reset();
    QGuiApplication::restoreOverrideCursor();
    ProgressBar1->setValue(0);

    if (outcome.ok)
        dialogs().message(this, kTip, exporting ? QStringLiteral("导出成功！") : QStringLiteral("导入成功！"));
    else
        dialogs().message(this, kTip,
                          (exporting ? QStringLiteral("导出失败！原因：") : QStringLiteral("导入失败！原因：")) +
                              outcome.error,
                          MsgIcon::Warning);
}

// Called on hide as well as close, so hiding the window without closing it still keeps the folder.
void TGGDC::saveFolder()
{
    WriteSetting(settings::dc_tlj, LabeledEdit1->text());
}

void TGGDC::closeEvent(QCloseEvent* event)
{
    saveFolder();
    QWidget::closeEvent(event);
}

void TGGDC::hideEvent(QHideEvent* event)
{
    saveFolder();
    QWidget::hideEvent(event);
}

}  // namespace zq
