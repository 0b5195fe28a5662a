#pragma once
// Typing into a grid cell as a person does: the cell's editor opens and receives
// the text, and stays open, so whatever comes next (another cell, a button, the
// navigator, closing the window) must take the text from it.
#include "ui/data_grid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace zq::test {

inline void typeIntoCell(DataGrid& grid, int row, const QString& field, const QString& text)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    grid.setCurrentCell(row, field);
    ASSERT_EQ(grid.currentRow(), row) << "the grid stayed on another row";
    grid.view()->edit(grid.model()->index(row, grid.columnOf(field)));
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : grid.view()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            edit = e;
    ASSERT_NE(edit, nullptr) << "no editor in " << field.toStdString();
    edit->setText(text);
}

// Writes a cell's text as a finished edit, without an editor: the grid's text
// check runs as on leaving the cell. False when the grid refused the text.
inline bool setCellText(DataGrid& grid, int row, const QString& field, const QString& text)
{
    return grid.model()->setData(grid.model()->index(row, grid.columnOf(field)), text, Qt::EditRole);
}

}  // namespace zq::test
