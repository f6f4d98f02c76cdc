#pragma once
// cCollectionLayoutCreator: chooses the grid of the table collection. In
// list mode the grid is the first entry of the orientation's list
// ("Landscape" for GUI orientations 0 and 2, "Portrait" otherwise) that
// holds every table without being exactly full; in dynamic mode the search
// over 3 to 9 columns by 3 to 9 rows takes the grid with fewer than one
// row of free cells whose score (free cells + 50 x |columns / rows -
// aspect|) is lowest, the first in loop order on a tie.
//
// With KeepGroupsInLine the tables of one group (consecutive entries with
// the same group id, not -1) go into one row: each run is written into the
// first row from the top with room for all of it, so a later short run can
// fill the gap an earlier row left. A run longer than a row is placed in
// pieces of a row.
//
//   cCollectionLayoutCreator creator;
//   creator.Initialize("collection_layout.cfg");    // Landscape = [ { X = 4 Y = 2 } ... ]
//   creator.Create(tables, count, GUI::gGUI.GetOrientation(), width / height);
//   for (s32 r = 0; r < creator.GetY(); ++r) ... creator.GetRow(r)[c] ...
//
// Limits: a grid has at most 10 columns, 10 rows and 64 cells; layout
// entries beyond them, and entries whose X or Y is not a positive number,
// are skipped with a log line. The search never chooses more than 64
// cells.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {
class Texture;
}

// One visible table as the layout creator and the collection see it.
struct sTableInfo {
  s32 m_ContextID = -1;
  s8 m_GroupID = -1;  // -1: no group
  Rv::Texture* m_Icon = nullptr;
};

class cCollectionLayoutCreator;

// The creator's descriptor: "Landscape" and "Portrait" fill their lists.
class tCLCClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

class cCollectionLayoutCreator {
  GUI_FAMILY_ROOT_CLASS(cCollectionLayoutCreator, tCLCClassRTI)

 public:
  static constexpr s32 kMaxColumns = 10;
  static constexpr s32 kMaxRows = 10;
  static constexpr s32 kMaxCells = 64;
  static constexpr s32 kMinSearch = 3;
  static constexpr s32 kMaxSearch = 9;
  static constexpr f32 kAspectWeight = 50.0f;
  static constexpr f32 kStartScore = 1000.0f;

  struct sLayout {
    s8 m_X = 0;
    s8 m_Y = 0;
  };

  cCollectionLayoutCreator() = default;
  virtual ~cCollectionLayoutCreator() = default;

  // Reads the layout configuration (the GUI configuration path plus
  // fileName) through the GUI configuration loader; false when it did not
  // load (the lists are then empty).
  bool Initialize(const Rv::PureString& fileName);
  // The layout configuration's entries: both lists cleared, dynamic mode
  // off, groups kept in line; MaxSize stays.
  void Load(const Rv::Config& config);
  // Appends the {X, Y} objects of value (an array, or one object) to list;
  // entries that are not objects, or whose X or Y is not a positive number
  // or beyond the limits, are skipped (logged).
  static void ReadLayouts(const Rv::ConfigValue& value, Rv::DynamicArray<sLayout>& list, const char* listName);

  // The number of icons the collection creates.
  s32 GetMaxSize() const;
  // Chooses the grid and lays the tables into it.
  void Create(const sTableInfo* tables, s32 count, s32 orientation, f32 aspect);
  // An empty grid of columns x rows (cut to the limits).
  void InitLayout(s32 columns, s32 rows);
  // Places the run starting at index (the table and, with KeepGroupsInLine,
  // the following ones of its group) into the first row with room; index
  // advances past it. False, nothing written, when no row has room.
  bool AddTable(s32& index, const sTableInfo* tables, s32 count);

  s32 GetX() const { return m_X; }
  s32 GetY() const { return m_Y; }
  // The table indices of row r and their count.
  const s8* GetRow(s32 r) const { return m_Rows[r]; }
  s32 GetRowCount(s32 r) const { return m_RowCount[r]; }

  Rv::DynamicArray<sLayout>& GetLandscape() { return m_Landscape; }
  Rv::DynamicArray<sLayout>& GetPortrait() { return m_Portrait; }
  const Rv::DynamicArray<sLayout>& GetLandscape() const { return m_Landscape; }
  const Rv::DynamicArray<sLayout>& GetPortrait() const { return m_Portrait; }

  GUI_MEMBER(bool, UseDynamicMatrix, false)
  GUI_MEMBER(bool, KeepGroupsInLine, true)
  GUI_MEMBER(s16, MaxSize, 64)

 private:
  // Every table into the current grid; false when one does not fit.
  bool LayAll(const sTableInfo* tables, s32 count);

  Rv::DynamicArray<sLayout> m_Landscape;
  Rv::DynamicArray<sLayout> m_Portrait;
  s8 m_Rows[kMaxRows][kMaxColumns] = {};
  s8 m_RowCount[kMaxRows] = {};
  s8 m_PreparedRows = 0;
  s8 m_X = 0;
  s8 m_Y = 0;
  s8 m_Try = 0;
};
