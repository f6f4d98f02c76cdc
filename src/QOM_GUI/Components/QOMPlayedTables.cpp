/*
 * Holds two slots of unowned table and view pointers, null until set. Table and view of one index
 * are stored independently, so whoever clears one has to clear the other as well.
 */
#include "QOM_GUI/Components/QOMPlayedTables.h"

namespace QOMGui {

namespace {
VTTable* s_playedTables[2] = {};
Table::TableView* s_playedViews[2] = {};
}

void setPlayedTable(int index, VTTable* table) {
  if (index == 0 || index == 1) s_playedTables[index] = table;
}

VTTable* playedTable(int index) { return index == 0 || index == 1 ? s_playedTables[index] : nullptr; }

void setPlayedTableView(int index, Table::TableView* view) {
  if (index == 0 || index == 1) s_playedViews[index] = view;
}

Table::TableView* playedTableView(int index) { return index == 0 || index == 1 ? s_playedViews[index] : nullptr; }

}  // namespace QOMGui
