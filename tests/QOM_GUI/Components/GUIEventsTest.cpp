// The GUI's events: listeners of exactly the event's class are called,
// properties are read by name through the class and cannot be set, and
// "ActiveTableName" comes from the table catalogue when it is read.
#include "QOM_GUI/Components/GUIEvents.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

#include "rv/Config.h"
#include "support/LogCapture.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", size_t(s.length())); }

// The property's value, read as a listener reads it: by name through the
// event's class.
template <class R>
R read(cObjectPtr event, const char* name) {
  auto* property = dynamic_cast<tRTIFunctionProperty<R()>*>(event.GetProperty(Rv::PureString(name)));
  EXPECT_NE(property, nullptr) << name;
  return property ? property->Invoke(event) : R();
}

// A listener on one event class: what it saw, by class name and screen.
struct Listener {
  explicit Listener(cClassRTIBase& rti) : event(static_cast<tEventEmitterRTIClass&>(rti).GetEvent()) {
    event.RegisterEventHandler<Listener, &Listener::On>(this);
  }
  ~Listener() { event.UnregisterEventHandler(this); }
  void On(cObjectPtr object) {
    seen.push_back(text(object.m_Class->GetName()));
    if (object.GetProperty(Rv::PureString("ScreenName"))) screens.push_back(text(read<Rv::String>(object, "ScreenName")));
    if (object.GetProperty(Rv::PureString("ActiveTableName")))
      tables.push_back(rvtest::utf8(read<Rv::PureUcs2>(object, "ActiveTableName")));
    if (leaveOnCall) event.UnregisterEventHandler(this);
  }
  PlatformLib::Event<void(cObjectPtr)>& event;
  std::vector<std::string> seen;
  std::vector<std::string> screens;
  std::vector<std::string> tables;
  bool leaveOnCall = false;
};

class GuiEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    cClassRTIRegistry::GetInstance().Initialize();
    m_savedTables = tableInfo;
    m_savedActive = gActiveTableID;
  }
  void TearDown() override {
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
  }
  // The catalogue with one installed table.
  void catalogue(const char* name, s32 contextId) {
    TableInfo table;
    table.name = Rv::Ucs2(name);
    table.contextId = contextId;
    tableInfo.removeAll();
    tableInfo.add(table);
    gTableInfoHolder.Init();
  }

 private:
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
};

TEST_F(GuiEvents, EachClassIsRegisteredUnderItsNameWithItsProperties) {
  struct Case {
    const char* name;
    std::vector<const char*> properties;
  };
  const Case cases[] = {
      {"cOpenDashboardMenuEvent", {}},
      {"cPinballOnEnterScreenEvent", {"ScreenName"}},
      {"cPinballOnEnterScreenWithTableNameEvent", {"ScreenName", "ActiveTableName"}},
      {"cPinballOnEnterScreenWithParamEvent", {"ScreenName", "Param"}},
      {"cPinballStartOPMenuEvent", {"ActiveTableName"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(Rv::PureString(c.name));
    ASSERT_NE(rti, nullptr);
    EXPECT_NE(dynamic_cast<tEventEmitterRTIClass*>(rti), nullptr);
    EXPECT_EQ(rti->GetPropertyCount(), s32(c.properties.size()));
    for (const char* property : c.properties) EXPECT_NE(rti->GetProperty(Rv::PureString(property)), nullptr) << property;
    // Made by name with empty fields.
    cObjectPtr object = rti->CreateObject();
    ASSERT_FALSE(object.IsNull());
    if (rti->GetProperty(Rv::PureString("ScreenName"))) EXPECT_EQ(text(read<Rv::String>(object, "ScreenName")), "");
    object.Delete();
  }
}

// Only the listeners of the object's own class are called: the parent's
// listener misses the child's event, and the child's the parent's.
TEST_F(GuiEvents, ListenersHearTheirExactClassOnly) {
  Listener screens(cPinballOnEnterScreenEvent::s_ClassRTI);
  Listener withTable(cPinballOnEnterScreenWithTableNameEvent::s_ClassRTI);
  Listener withParam(cPinballOnEnterScreenWithParamEvent::s_ClassRTI);
  Listener dashboard(cOpenDashboardMenuEvent::s_ClassRTI);
  cPinballOnEnterScreenEvent(Rv::PureString("Options")).Trigger();
  cPinballOnEnterScreenWithTableNameEvent(Rv::PureString("TableGuide")).Trigger();
  cPinballOnEnterScreenWithParamEvent book(Rv::PureString("Book"), Rv::PureString("page3"));
  book.Trigger();
  cOpenDashboardMenuEvent().Trigger();
  EXPECT_EQ(screens.seen, std::vector<std::string>{"cPinballOnEnterScreenEvent"});
  EXPECT_EQ(screens.screens, std::vector<std::string>{"Options"});
  EXPECT_EQ(withTable.seen, std::vector<std::string>{"cPinballOnEnterScreenWithTableNameEvent"});
  EXPECT_EQ(withTable.screens, std::vector<std::string>{"TableGuide"});
  EXPECT_EQ(withParam.screens, std::vector<std::string>{"Book"});
  EXPECT_EQ(text(read<Rv::String>(cObjectPtr(&book, book.GetClass()), "Param")), "page3");
  EXPECT_EQ(dashboard.seen, std::vector<std::string>{"cOpenDashboardMenuEvent"});
}

TEST_F(GuiEvents, ActiveTableNameIsTheCatalogueNameOfTheActiveTable) {
  catalogue("Haunted Estate", 12);
  Listener withTable(cPinballOnEnterScreenWithTableNameEvent::s_ClassRTI);
  cPinballOnEnterScreenWithTableNameEvent event(Rv::PureString("Loading"));
  gActiveTableID = 12;
  event.Trigger();
  gActiveTableID = -1;
  event.Trigger();
  gActiveTableID = 99;  // not in the catalogue
  event.Trigger();
  EXPECT_EQ(withTable.tables, (std::vector<std::string>{"Haunted Estate", "", ""}));
}

TEST_F(GuiEvents, TheOperatorMenuEventNamesTheTableFlowsTable) {
  catalogue("Haunted Estate", 12);
  Listener opMenu(cPinballStartOPMenuEvent::s_ClassRTI);
  cPinballStartOPMenuEvent event;
  event.Trigger();  // no table flow
  cPinballStartOPMenuEvent::SetTableSource([] { return 12; });
  event.Trigger();
  cPinballStartOPMenuEvent::SetTableSource(nullptr);
  EXPECT_EQ(opMenu.tables, (std::vector<std::string>{"", "Haunted Estate"}));
}

// A listener that leaves during the walk: the others are still called, and
// it is not called again.
TEST_F(GuiEvents, AListenerMayLeaveDuringTheTrigger) {
  Listener first(cPinballOnEnterScreenEvent::s_ClassRTI);
  Listener second(cPinballOnEnterScreenEvent::s_ClassRTI);
  first.leaveOnCall = true;
  cPinballOnEnterScreenEvent event(Rv::PureString("Main"));
  event.Trigger();
  event.Trigger();
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(second.seen.size(), 2u);
}

// Setting an event's property from a configuration is refused, naming it,
// and leaves the value as it was.
TEST_F(GuiEvents, AConfigurationCannotSetAnEventsProperties) {
  rvtest::LogCapture log(GUI::log_gui);
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("e = { Class = cPinballOnEnterScreenWithParamEvent\n"
                                       "      ScreenName = \"Forged\"\n      Param = \"x\" }\n"),
                        messages));
  cConfigSerializer serializer;
  serializer.Create(tree);
  ASSERT_EQ(serializer.GetCreatedCount(), 1);
  cObjectPtr event = serializer.GetCreatedObject(0);
  EXPECT_EQ(text(read<Rv::String>(event, "ScreenName")), "");
  EXPECT_EQ(text(read<Rv::String>(event, "Param")), "");
  EXPECT_EQ(serializer.GetErrorCount(), 2);
  std::string all;
  for (const std::string& m : log.messages) all += m + "\n";
  EXPECT_NE(all.find("ScreenName"), std::string::npos) << all;
  EXPECT_NE(all.find("Param"), std::string::npos) << all;
  event.Delete();
}

}  // namespace
