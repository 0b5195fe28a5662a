#pragma once
// "打印格式设置": the rows of gg_dj for one template code; the operator chooses the file
// of the code and opens the designer on it. One window for the whole run, reused by every
// caller, which sets its code before showing it.
#include "report/report_engine.h"

#include <QDialog>

class QTableWidget;
class QToolButton;

namespace zq {

class TGG_DJ : public QDialog {
    Q_OBJECT
public:
    explicit TGG_DJ(QWidget* parent = nullptr);

    // The statement of the window: the rows of this template code.
    void setQuery(const QString& code);
    QString queryCode() const { return code_; }
    void setPreviewContext(const report::ReportContext& context) { preview_ = context; }
    bool hasUnsavedChanges() const { return dirty_; }
    QTableWidget* grid() const { return DBGridEh1; }

public slots:
    void open();  // (re)reads the rows of the code; showing the window does it
    void DBGridEh1Columns2EditButtonClick();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton1Click() { close(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool save();  // one transaction; false when it failed (rolled back)
    void markDirty();

    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QString code_;
    report::ReportContext preview_;
    bool dirty_ = false;
    bool loading_ = false;
};

// The one template window of the run, created on first use.
TGG_DJ& TemplateWindow();

}  // namespace zq
