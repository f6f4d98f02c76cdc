#pragma once
// The tables being played, as the GUI layers drawn over them see them: the
// table flow object names its engine instances here while they exist
// (index 0 the first table, 1 the second one of side-by-side play) and
// clears them before they go. Layers made by class name from a menu's
// configuration (the in-game layer, the operator-menu layer) reach their
// table, its host and its GUI scene through it.
class VTTable;

namespace Table {
class TableView;
}

namespace QOMGui {

// index 0 or 1; other indices are ignored (set) or answer null (get).
void setPlayedTable(int index, VTTable* table);
VTTable* playedTable(int index);
// The view that draws that table (its GUI scene), named and cleared with it.
void setPlayedTableView(int index, Table::TableView* view);
Table::TableView* playedTableView(int index);

}  // namespace QOMGui
