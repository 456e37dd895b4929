/*
 * Assembles the pages of one block's property sheet and carries one record of values through them.
 * MakePages picks a page by the type's family and adds the cam, comment and simulation pages where
 * they apply; LoadValues hands the record to each page, and Values collects it again by letting
 * each page write over a copy. NoteUntouched puts a second, unshown sheet through the same loading
 * and OK, so that Shown can tell what the pages give back when the user sets nothing. The values
 * must be loaded before NoteUntouched, and OnOK settles the pages before their values are
 * collected. Renew repeats the whole sequence on a sheet that stays open.
 */
#include "properties/block_sheet.h"

#include <map>
#include <utility>

#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/help_topics.h"
#include "model/zarad_doc.h"
#include "pages/analog_pages.h"
#include "pages/arrmxiv_page.h"
#include "pages/astro_page.h"
#include "pages/block_param_page.h"
#include "pages/counter_page.h"
#include "pages/data_log_page.h"
#include "pages/grid_page.h"
#include "pages/hours_counter_page.h"
#include "pages/ladder_operand_page.h"
#include "pages/light_switch_pages.h"
#include "pages/logic_pages.h"
#include "pages/mask_page.h"
#include "pages/math_mux_page.h"
#include "pages/math_pages.h"
#include "pages/max_min_page.h"
#include "pages/mem_page.h"
#include "pages/memory_host.h"
#include "pages/modbus_page.h"
#include "pages/msg_text_page.h"
#include "pages/operand_pages.h"
#include "pages/page_dialog.h"
#include "pages/quad_page.h"
#include "pages/relay_page.h"
#include "pages/sim_page.h"
#include "pages/stopwatch_page.h"
#include "pages/threshold_page.h"
#include "pages/timer_page.h"
#include "pages/two_time_page.h"
#include "pages/udc_page.h"
#include "pages/ui_text.h"
#include "pages/weekly_pages.h"
#include "pages/wifi_page.h"
#include "pages/yearly_page.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "properties/param_copy.h"

// A topic of 0 in the kind table means the type has none of its own, and the help contents stand
// in for it.
int HelpTopicOfType(int type) {
  const WORD topic = BlockKindOf(type).helpTopic;
  return topic != 0 ? topic : kHelpTopicContents;
}

// Returns a new page that the caller owns, or null for a family without a case here. MakePages
// copes with null: the sheet then starts with its comment page.
std::unique_ptr<CParamPage> CreateTypePage(int type) {
  switch (FamilyOfType(type)) {
    case PageFamily::kBasicLogic:
      return std::make_unique<CBasicFunPar>();
    case PageFamily::kSingleTime:
      return std::make_unique<CSpecialFunPar>();
    case PageFamily::kTwoTime:
      return std::make_unique<CSpecialFunPar2>();
    case PageFamily::kStairway:
      return std::make_unique<CSpecialPar3>();
    case PageFamily::kMultiSwitch:
      return std::make_unique<CSpecialPar4>();
    case PageFamily::kThreshold:
      return std::make_unique<CThresholdTrigger>();
    case PageFamily::kCounter:
      return std::make_unique<CUpDownCounter>();
    case PageFamily::kWeekly:
      return std::make_unique<CWeeklyGeneral>();
    case PageFamily::kWifi:
      return std::make_unique<CWIFI>();
    case PageFamily::kYearly:
      return std::make_unique<CYearlyTimer>();
    case PageFamily::kUdc:
      return std::make_unique<CUDC>();
    case PageFamily::kModbus:
      return std::make_unique<CModbusPropPage>();
    case PageFamily::kStopwatch:
      return std::make_unique<CStopWatch>();
    case PageFamily::kAstro:
      return std::make_unique<CAstroClock>();
    case PageFamily::kBoolean:
      return std::make_unique<CBoolean>();
    case PageFamily::kOperandIo:
      return std::make_unique<CConstantsIOPar>();
    case PageFamily::kOperand:
      return std::make_unique<CConstantsPar>();
    case PageFamily::kLadder:
      return std::make_unique<CPropPageLadIO>();
    case PageFamily::kRelay:
      return std::make_unique<CMiscRelay>();
    case PageFamily::kHoursCounter:
      return std::make_unique<CHoursCounter>();
    case PageFamily::kMaxMin:
      return std::make_unique<CMaxMin>();
    case PageFamily::kQuad:
      return std::make_unique<CQUAD>();
    case PageFamily::kAnalogMux:
      return std::make_unique<CAMathMux>();
    case PageFamily::kMask:
      return std::make_unique<CMask>();
    case PageFamily::kMem:
      return std::make_unique<CMEM>();
    case PageFamily::kAverage:
      return std::make_unique<CAVGVAL>();
    case PageFamily::kMathErr:
      return std::make_unique<CMathErr>();
    case PageFamily::kComparator:
      return std::make_unique<CAnalogComparator>();
    case PageFamily::kRamp:
      return std::make_unique<CARAMP>();
    case PageFamily::kPI:
      return std::make_unique<CPI>();
    case PageFamily::kPWM:
      return std::make_unique<CPWM>();
    case PageFamily::kArray:
      return std::make_unique<CARRMXIV>();
    case PageFamily::kDataLog:
      return std::make_unique<CDataLog>();
    case PageFamily::kMsgText:
      return std::make_unique<CMessageTexts_New>();
    default:
      return nullptr;  // the pages of the other families follow the same pattern
  }
}

// Both ends of each range count: 355 is simulated, 356 is not. MakePages asks this only for ladder
// types, to decide whether the sheet ends with a simulation page.
bool IsSimulatedLadderOperand(int operand) {
  return (operand >= 100 && operand <= 355) || (operand >= 1300 && operand <= 1304) ||
         (operand >= 4000 && operand <= 4127);
}

// The pages exist after this but hold no loaded values yet. The type goes into the record and into
// its pattern, so that Values carries it even before LoadValues, which replaces the whole record.
CBlockSheet::CBlockSheet(int type, const CString& caption, const CPageContext& context, int operand)
    : m_nType(type), m_nOperand(operand), m_strCaption(caption), m_context(context) {
  MakePages();
  m_values.m_nType = type;
  m_values.pattern.m_nType = type;
}

// Fills m_pages in display order: type page, cam pages, comment page, simulation page. m_pages
// only points; the pages belong to m_pTypePage, m_extraPages and m_pCommentPage. Assigning those
// members destroys the pages they held, so a caller that still needs the old ones must move them
// out first, as Renew does.
void CBlockSheet::MakePages() {
  const int type = m_nType;
  const int operand = m_nOperand;
  m_pTypePage = CreateTypePage(type);
  m_extraPages.clear();
  m_pages.clear();
  // The message texts of the older series have their own editor.
  if (type == kTypeMessageText && m_context.doc && !m_context.doc->IsNewerFamily())
    m_pTypePage = std::make_unique<CMessageTexts>();
  if (m_pTypePage) {
    m_pages.push_back(m_pTypePage.get());
    if (g_LanguageIsChinese) m_pTypePage->m_strTitle = UiText(1423, m_pTypePage->m_strTitle);
  }
  // The weekly timer's three cam pages follow its general page; in the Chinese
  // interface the four take their own titles.
  if (auto* general = dynamic_cast<CWeeklyGeneral*>(m_pTypePage.get())) {
    // Runs after the common title was set above and replaces it for the weekly timer.
    general->m_strTitle = UiText(175, u"General");
    for (int cam = 0; cam < 3; ++cam) {
      auto page = std::make_unique<CWeeklyCams1>(cam);
      constexpr int kCamTitles[3] = {146, 148, 149};
      page->m_strTitle = UiText(kCamTitles[cam], page->m_strTitle);
      // The plain pointers are taken before the page moves into m_extraPages, since the move
      // leaves the local pointer null. The page itself stays where it is, so they remain good.
      general->AddCam(page.get());
      m_pages.push_back(page.get());
      m_extraPages.push_back(std::move(page));
    }
  }
  m_pCommentPage = std::make_unique<CCommentPage>();
  m_pages.push_back(m_pCommentPage.get());
  if (g_LanguageIsChinese) m_pCommentPage->m_strTitle = UiText(170, m_pCommentPage->m_strTitle);
  // Inputs, cursor keys, analog inputs and function keys end with the simulation page.
  const bool ladderInput = IsLadderType(type) && IsSimulatedLadderOperand(operand);
  if (type == kTypeInput || type == kTypeCursorKey || type == kTypeAnalogInput || type == kTypeFunctionKey ||
      ladderInput) {
    // A contact on an analog input edits it as an analog input does.
    auto page = std::make_unique<CSimulation>(ladderInput && operand >= 4000 ? 702 : type);
    m_pages.push_back(page.get());
    m_extraPages.push_back(std::move(page));
  }
  // ParamPage is null when there is no type page or it is of another class; such a page gets no
  // type code.
  if (CBlockParamPage* page = ParamPage()) page->m_nType = type;  // pages serving several types
}

// Replaces the pages while the sheet object, its type and its place in the list of open sheets
// stay. The old pages move to m_retired before MakePages would destroy them, and the clear at the
// top frees those of the renewal before. LoadValues must come before NoteUntouched, which fills
// its copy from m_values.
void CBlockSheet::Renew(const BlockPageValues& values, int operand, const CString& caption) {
  // The pages shown so far stay until the next renewal: the window that showed them lets
  // them go after this returns.
  m_retired.clear();
  m_retired.push_back(std::move(m_pTypePage));
  for (auto& page : m_extraPages) m_retired.push_back(std::move(page));
  m_retired.push_back(std::move(m_pCommentPage));
  m_nOperand = operand;
  m_strCaption = caption;
  MakePages();
  LoadValues(values);
  NoteUntouched();
  // Another operand can change the number of pages. A ladder sheet going from operand 355 to 356
  // loses its simulation page, so three pages become two; an active index of 2 is then past the
  // end and falls back to 0.
  if (m_nActivePage >= static_cast<int>(m_pages.size())) m_nActivePage = 0;
}

CBlockSheet::~CBlockSheet() = default;

CBlockParamPage* CBlockSheet::ParamPage() const {
  return dynamic_cast<CBlockParamPage*>(m_pTypePage.get());
}

// Null when the index lies outside the pages, so callers must check.
CParamPage* CBlockSheet::ActivePage() const {
  if (m_nActivePage < 0 || m_nActivePage >= static_cast<int>(m_pages.size())) return nullptr;
  return m_pages[static_cast<size_t>(m_nActivePage)];
}

// Keeps the whole record beside the pages, so that fields no page writes come back from Values as
// they were loaded.
void CBlockSheet::LoadValues(const BlockPageValues& values) {
  m_values = values;
  for (CParamPage* page : m_pages) page->LoadValues(values);
}

// Starts from the loaded record each time and leaves m_values alone, so calling it twice does not
// pile up changes. Pages write in display order; where two write the same field, the later one
// wins. It does not call UpdateData itself: OnOK comes first when the controls' contents are to
// count.
BlockPageValues CBlockSheet::Values() const {
  BlockPageValues values = m_values;
  for (CParamPage* page : m_pages) page->StoreValues(values);
  return values;
}

namespace {

// Shows nothing: the untouched copy's pages refuse a value silently (the sheet's own
// pages say it when the user presses OK).
class SilentSink : public MessageSink {
 public:
  int Show(const Message& m) override { return DefaultAnswer(m); }
};

}  // namespace

// Builds a twin sheet from the loaded values, gives its pages memory hosts in place of windows,
// and runs Initialise and OK on them. Whatever a page rounds, derives or settles by itself thus
// happens in the twin too and does not look like a user's setting. The constructor does not call
// this method, so the twin gets no twin of its own.
void CBlockSheet::NoteUntouched() {
  m_untouchedHosts.clear();
  m_pUntouched = std::make_unique<CBlockSheet>(m_nType, m_strCaption, m_context, m_nOperand);
  CBlockSheet& twin = *m_pUntouched;
  twin.LoadValues(m_values);
  SilentSink silent;
  // Stays in force to the end of the method, so it covers the twin's OnOK as well as the pages'
  // Initialise.
  const ScopedMessageSink scope(&silent);
  // A page that opens a dialog of its own meanwhile is answered Cancel.
  const CPageDialogRunnerScope runner([](CParamPage&) { return IDCANCEL; });
  for (CParamPage* page : twin.m_pages) {
    // A page that shows a grid (the message-text editor's screen) gives back what it
    // was loaded with.
    if (dynamic_cast<CGridPage*>(page)) continue;
    // The host is kept in m_untouchedHosts because the page is attached to it by plain pointer and
    // is used again after the loop.
    m_untouchedHosts.push_back(std::make_unique<CMemoryHost>(page->Describe(), page));
    page->Attach(m_untouchedHosts.back().get(), m_context);
    page->Initialise();
  }
  // With -1 no page counts as active, so the check that could return early is skipped and every
  // initialised page of the twin settles, even one that refuses a value.
  twin.OnOK(-1);
}

// The counterpart of Values: comparing the two gives what the user set. Without a twin the loaded
// record stands in.
BlockPageValues CBlockSheet::Shown() const {
  if (!m_pUntouched) return m_values;
  // A page not shown gives back what it holds, untouched.
  BlockPageValues shown = m_values;
  // The same index names the same page in both sheets, because MakePages built both from the same
  // type, operand and context. A page never initialised is asked itself, as Values asks it, so it
  // yields no difference.
  for (size_t i = 0; i < m_pages.size(); ++i)
    (m_pages[i]->IsInitialised() ? m_pUntouched->m_pages[i] : m_pages[i])->StoreValues(shown);
  return shown;
}

// Without a document this is 0, which RetextTypePage treats as a series below 0x51.
int CBlockSheet::GetSeriesByte() const {
  return m_context.doc ? m_context.doc->GetModelFamily() : 0;
}

// Ladder types give a plain 0 here, not the contents topic that HelpTopicOfType falls back on.
int CBlockSheet::HelpTopic() const {
  return FamilyOfType(m_nType) == PageFamily::kLadder ? 0 : HelpTopicOfType(m_nType);
}

// Extra room for the live value box, which only a modeless sheet needs. The 50 for kTypeSLS and
// kTypeMFS applies only if the list of types admits them too; other listed types get 30.
int CBlockSheet::ValueBoxGrowth() const {
  const int t = m_nType;
  if (!IsModeless()) return 0;
  auto in = [t](int lo, int hi) { return t >= lo && t <= hi; };
  const bool grows = in(kFirstTimeType, kLastTimeType) || in(kFirstExtendedType, kLastAnalogType) ||
                     t == kTypeSoftKey || in(kTypeAMATH, kTypeMATHERR) || in(kTypeROL, kTypeRAND) ||
                     t == kTypeENCODER || t == kTypeCRC16 || in(kTypeMOD, kTypeSQRT) ||
                     in(kTypePOW2, kLastMathType);
  if (!grows) return 0;
  return t == kTypeSLS || t == kTypeMFS ? 50 : 30;
}

// Writes through the page's host, so it does nothing until the type page is attached. The time
// group's caption is set in either language; everything after that is for the Chinese interface
// alone.
void CBlockSheet::RetextTypePage() {
  CParamPage* page = m_pTypePage.get();
  if (!page || !page->IsAttached()) return;
  CControlHost& host = page->Host();
  const int t = m_nType;
  if (t == kTypeDPR || t == kTypeDDR || t == kTypePLR || t == kTypeCPG) {
    CString caption;
    if (t == kTypeDDR)
      caption = g_LanguageIsChinese ? LoadString(1580) : CString(u"Off-Delay");
    else if (t == kTypeCPG)
      caption = UiText(137, u"Off Time(TL)");
    else
      caption = g_LanguageIsChinese ? LoadString(1579) : CString(u"On-Delay");
    host.SetText(CSpecialFunPar::kIdTimeGroup, caption);
  }
  if (!g_LanguageIsChinese) return;
  // The template controls that take a Chinese text by type: control <- the
  // text of the id (kString: from the string table), the control's own id
  // where no other is named. A control whose text the tables lack keeps its
  // English caption.
  constexpr int kString = 0x10000;
  struct Retext {
    int control;
    int text;
  };
  // Rows whose text id equals the control id: same({1371, 1024}) gives {1371, 1371} and {1024,
  // 1024}.
  auto same = [](std::initializer_list<int> ids) {
    std::vector<Retext> r;
    for (int id : ids) r.push_back({id, id});
    return r;
  };
  std::vector<Retext> rows;
  auto in = [t](int lo, int hi) { return t >= lo && t <= hi; };
  auto add = [&rows](std::vector<Retext> more) { rows.insert(rows.end(), more.begin(), more.end()); };
  // In the tests from here on, "rows =" drops what an earlier test chose, while add appends to it.
  // A type that meets two assignments keeps the later one.
  if (in(kFirstLogicType, kLastLogicType)) rows = same({1371});
  if (t == kTypeDPR || t == kTypeDDR || t == kTypePLR || t == kTypeCPG) rows = same({1371, 1024, 1025, 1546});
  if (t == kTypeMPLR || in(kTypeRPR, kTypeRG)) rows = same({1371, 1024, 1025, 1546, 1547, 1200});
  if (t == kTypeSLS) {
    rows = same({1371, 1024, 1025});
    add({{1015, 1580 | kString},
         {1026, 141},
         {1013, 142},
         {1031, 143},
         {1547, 1547},
         {1553, 1547},
         {1554, 1547}});
  }
  if (t == kTypeMFS) {
    rows = same({1371, 1024, 1025});
    add({{1007, 144},
         {1015, 145},
         {1026, 141},
         {1013, 142},
         {1031, 143},
         {1546, 1546},
         {1547, 1546},
         {1553, 1546},
         {1554, 1546}});
  }
  if (t == kTypeWT) rows = same({1371, 1025});
  if (t == kTypeYT) {
    rows = same({1371, 1025});
    add({{1057, 150}, {1061, 151}, {1342, 152}, {1343, 152}, {1066, 153}});
  }
  if (t == kTypeCOUNTER || t == kTypeENCODER) rows = same({1371, 1024, 1025, 1080, 1014, 1344, 1345, 1239});
  if (t == kTypeHCOUNTER) rows = same({1371, 1024, 1025, 1546, 1346, 1245, 1347, 1348, 1026});
  if (t == kTypeTHTRG) {
    rows = same({1371, 1025, 1546, 1349, 1342, 1343, 1350});
    add({{1245, 172}});
  }
  if (in(kFirstAnalogType, kLastAnalogType)) {
    rows = same({1371, 1024, 1025, 1295, 1083, 1104, 1105, 1084, 1106, 1107, 1085, 1087, 1088, 1086, 1091,
                 1108, 1080, 1014});
    if (t <= kTypeAAMP) add({{1109, 1109}});
    // Control 1108 is already in the list with its own text. Rows are applied in order, so text
    // 139 replaces it, provided the tables have that text.
    if (t == kTypeAWDOG) add({{1108, 139}, {1109, 140}});
    if (t == kTypeADTRG) add({{1109, 138}});
    add({{1351, 1351}});
  }
  if (t == kTypeLR || t == kTypePR || t == kTypeShiftRegister || in(kTypeTDT, kTypeBIN) || t == kTypeSEG ||
      t == kTypeODD || t == kTypeEVEN || in(kTypeABS, kTypeLCM))
    rows = same({1371, 1024, 1110, 1111, 1113});
  if (t == kTypeMessageText) {
    rows = same({1371, 1025, 1353, 1068, 1354, 1352, 1121});
    add({{GetSeriesByte() < 0x51 ? 1084 : 1423, GetSeriesByte() < 0x51 ? 1084 : 1423}});
  }
  if (t == kTypeMR || t == kTypeMW)
    rows = same({1371, 1326, 1327, 1355, 1356, 1357, 1358, 1359, 1360, 1180, 1361, 1181, 1183, 1330});
  // The flag sits above the low 16 bits: 1580 | kString is 67116, and masking with 0xFFFF gives
  // 1580 back for LoadString. Ids without the flag go to ChineseUiText.
  for (const Retext& r : rows) {
    const CString text =
        (r.text & kString) ? LoadString(static_cast<UINT>(r.text & 0xFFFF)) : ChineseUiText(r.text);
    if (!text.IsEmpty()) host.SetText(r.control, text);
  }
}

// False only when the active page refuses its values. That check comes before the loop, so after a
// refusal no page has run its OnOK. An index outside the pages, such as -1, skips the check.
bool CBlockSheet::OnOK(int activePage) {
  if (activePage >= 0 && activePage < static_cast<int>(m_pages.size())) {
    CParamPage* active = m_pages[static_cast<size_t>(activePage)];
    if (active->IsInitialised() && !active->UpdateData(true)) return false;
  }
  // Each shown page settles its values (the sensor section its pending values, the Modbus
  // page its code and data words, the message-text editor its screen).
  for (CParamPage* page : m_pages)
    if (page->IsInitialised()) {
      // The result is not looked at: only the active page can hold up OK.
      page->UpdateData(true);
      page->OnOK();
    }
  return true;
}

// Unlike Values, this passes over pages that were never initialised, so the items such a page
// would write stay as the block has them.
void CBlockSheet::StoreToBlock(CBlockObj& block) const {
  for (CParamPage* page : m_pages)
    if (page->IsInitialised()) page->StoreToBlock(block);
}
