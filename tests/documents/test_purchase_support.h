#pragma once
// What the purchase receipt and return tests share: a recorded-dialogs fixture,
// typing into the line grid and the scan box as the clerk does.
#include "document_form.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"

#include <QLineEdit>
#include <memory>

namespace zq::test {

class PurchaseWindowTest : public DialogsTest {
protected:
    // Types into a cell of the line grid.
    static void type(DocumentForm& w, int row, const QString& field, const QString& text)
    {
        setCellText(*w.grid(), row, field, text);
    }
    // Writes the scan box and presses "选择商品".
    static void scan(DocumentForm& w, const QString& text)
    {
        w.scanBox()->setText(text);
        click(w, QStringLiteral("BitBtn1"));
    }
    static QString text(QWidget& w, const char* name) { return child<QLineEdit>(w, name)->text(); }
};

}  // namespace zq::test
