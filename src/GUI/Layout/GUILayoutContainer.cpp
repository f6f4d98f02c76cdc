/*
 * Measures a container's objects and places them along a main axis and a cross axis, which swap
 * with the orientation. OnMeasure first asks for natural sizes and turns to weighted sharing only
 * when those overrun the space, or already reach it under an exact size. Both ways leave their
 * results in each object's m_Measured. OnLayout reads those sizes back and walks the objects with
 * a running offset, so it needs a finished OnMeasure over the same list. Null entries go at the
 * start of measuring, which lets the later loops use the pointers unchecked.
 */
#include "GUI/Layout/GUILayoutContainer.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"

#include <algorithm>

GUI_REGISTER(GUI::cGUILayoutParam, "cGUILayoutParam") { GUI_PROP(Weight); }
GUI_REGISTER(GUI::cGUILayoutObjectInterface, "cGUILayoutObjectInterface") {}
GUI_REGISTER(GUI::cGUILayoutContainer, "cGUILayoutContainer") {
  r.InterfaceArray("Objects", &Self::m_Objects);
  r.Interface<GUI::cGUILayoutObjectInterface>();
}
GUI_REGISTER(GUI::cGUILayoutLinear, "cGUILayoutLinear") {
  GUI_PROP(Params);
  GUI_PROP(Orientation);
  GUI_PROP(Padding);
  GUI_PROP(VAlign);
  GUI_PROP(HAlign);
  GUI_PROP(FillParent);
}

namespace GUI {

f32 cGUILayoutParam::GetWeight() const {
  if (m_Weight >= 0) return m_Weight;
  // The flag is mutable so that this const getter can log once per parameter object, although
  // sharing calls it in every pass.
  if (!m_Reported) {
    m_Reported = true;
    log_gui.write(Rv::logWarning, "layout: a Weight of %n is below 0; 0 is used", m_Weight);
  }
  return 0;
}

namespace {
f32 WeightOf(const cGUILayoutObjectInterface* object) {
  const cGUILayoutParam* params = object->GetParams();
  return params ? params->GetWeight() : 1.0f;
}
}  // namespace

void cGUILayoutContainer::DropMissingObjects() {
  for (s32 i = 0; i < m_Objects.count();) {
    if (m_Objects[i]) {
      ++i;
      continue;
    }
    log_gui.write(Rv::logWarning,
                  "layout: entry %n of \"Objects\" is missing or has no layout interface; it is skipped", i);
    // Removal moves the next entry into slot i, so i stays put; advancing here would skip that
    // entry.
    m_Objects.removeAt(i);
  }
}

void cGUILayoutContainer::MeasureObjects(const sGUILayoutMeasureParam& param, sGUILayoutSize& largest,
                                         sGUILayoutSize& total) {
  DropMissingObjects();
  largest = {};
  total = {};
  for (cGUILayoutObjectInterface* object : m_Objects) {
    object->OnMeasure(param);
    const sGUILayoutSize& size = object->m_Measured;
    total.width += size.width;
    total.height += size.height;
    largest.width = std::max(largest.width, size.width);
    largest.height = std::max(largest.height, size.height);
  }
}

cGUILayoutLinear::~cGUILayoutLinear() { delete m_Params; }

s32 cGUILayoutLinear::GetPadding() const {
  if (m_Padding >= 0) return m_Padding;
  if (!m_PaddingReported) {
    m_PaddingReported = true;
    log_gui.write(Rv::logWarning, "layout: a Padding of %n is below 0; 0 is used", s32(m_Padding));
  }
  return 0;
}

void cGUILayoutLinear::OnMeasure(const sGUILayoutMeasureParam& param) {
  const s32 a = MainAxis();
  const s32 c = 1 - a;
  // Lifting the limit on the main axis alone makes the objects report their natural length there,
  // while the cross axis keeps its constraint.
  sGUILayoutMeasureParam free = param;
  free.axis[a].mode = LAYOUT_UNSPECIFIED;
  sGUILayoutSize largest, total;
  MeasureObjects(free, largest, total);
  const s32 n = m_Objects.count();
  // The max keeps an empty container from counting minus one gap.
  const s32 content = total[a] + GetPadding() * std::max(n - 1, 0);
  const s32 size = param.axis[a].size;
  switch (param.axis[a].mode) {
    case LAYOUT_AT_MOST:
      if (content > size) return MeasureObjectsLinear(param, a);
      m_Measured[a] = m_FillParent ? size : content;
      break;
    case LAYOUT_EXACTLY:
      if (content >= size) return MeasureObjectsLinear(param, a);
      m_Measured[a] = size;
      break;
    default:
      m_Measured[a] = m_FillParent ? std::max(size, content) : content;
      break;
  }
  m_Measured[c] = largest[c];
}

// With size 300, no padding and three objects of weight 1 that need 50, 200 and 200, the first
// pass offers 100 each. The first object takes 50 and leaves, so rest becomes 250 and weights 2.
// The second pass offers 125 to each of the others, neither needs less, and the loop ends.
void cGUILayoutLinear::MeasureObjectsLinear(const sGUILayoutMeasureParam& param, s32 axis) {
  const s32 c = 1 - axis;
  const s32 n = m_Objects.count();
  // An object that needs less than its share leaves the sharing with its
  // measured size; the rest is shared again until a pass removes none.
  f32 weights = 0;
  for (const cGUILayoutObjectInterface* object : m_Objects) weights += WeightOf(object);
  s32 rest = std::max(param.axis[axis].size - GetPadding() * std::max(n - 1, 0), 0);
  m_Sharing.resize(n);
  for (s32 i = 0; i < n; ++i) m_Sharing[i] = true;
  sGUILayoutMeasureParam share = param;
  share.axis[axis].mode = LAYOUT_AT_MOST;
  for (bool removed = true; removed;) {
    removed = false;
    // Offers within a pass come from these fixed totals, so a removal changes the shares only from
    // the next pass on. Each repeat needs a removal, which limits the loop to n + 1 passes.
    const f32 passWeights = weights;
    const s32 passRest = rest;
    for (s32 i = 0; i < n; ++i) {
      if (!m_Sharing[i]) continue;
      cGUILayoutObjectInterface* object = m_Objects[i];
      const f32 weight = WeightOf(object);
      const s32 part = passWeights > 0 ? s32(f32(passRest) * weight / passWeights) : 0;
      share.axis[axis].size = part;
      object->OnMeasure(share);
      if (object->m_Measured[axis] < part) {
        m_Sharing[i] = false;
        removed = true;
        weights -= weight;
        rest -= object->m_Measured[axis];
      }
    }
  }
  m_Measured[axis] = param.axis[axis].size;
  s32 largest = 0;
  for (const cGUILayoutObjectInterface* object : m_Objects) largest = std::max(largest, object->m_Measured[c]);
  m_Measured[c] = largest;
}

void cGUILayoutLinear::OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) {
  const s32 a = MainAxis();
  const s32 c = 1 - a;
  const s32 n = m_Objects.count();
  if (n == 0) return;
  const s32 mainAlign = a == 0 ? m_HAlign : m_VAlign;
  const s32 crossAlign = a == 0 ? m_VAlign : m_HAlign;
  s32 sum = 0;
  for (const cGUILayoutObjectInterface* object : m_Objects) sum += object->m_Measured[a];
  const s32 gaps = GetPadding() * (n - 1);
  s32 offset = 0;
  s32 budget = gaps;
  switch (mainAlign) {
    case ALIGN_CENTRE:
      offset = (size[a] - sum - gaps) / 2;
      break;
    case ALIGN_END:
      offset = size[a] - sum - gaps;
      break;
    case ALIGN_SPREAD:
      // A lone object has no gap to take up the free space, so all of it goes in front.
      if (n == 1) {
        offset = size[a] - m_Objects[0]->m_Measured[a];
      } else {
        budget = size[a] - sum;
      }
      break;
    default:
      break;
  }
  for (s32 i = 0; i < n; ++i) {
    cGUILayoutObjectInterface* object = m_Objects[i];
    const sGUILayoutSize& measured = object->m_Measured;
    sGUILayoutRefPosition at = position;
    at[a] += offset;
    if (crossAlign == ALIGN_CENTRE) {
      at[c] += (size[c] - measured[c]) / 2;
    } else if (crossAlign == ALIGN_END) {
      at[c] += size[c] - measured[c];
    }
    object->OnLayout(at, measured);
    // Dividing the remaining budget by the gaps still to come carries rounding remainders forward:
    // a budget of 10 among four objects gives gaps of 3, 3 and 4, with no unit lost.
    const s32 left = n - 1 - i;
    const s32 gap = left >= 2 ? budget / left : budget;
    budget -= gap;
    offset += measured[a] + gap;
  }
}

}  // namespace GUI
