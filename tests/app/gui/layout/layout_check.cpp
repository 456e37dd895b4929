/*
 * Walks a live Qt widget tree and collects, as readable lines in m_problems, text that does not
 * fit, controls that overlap or touch, and English left in a Chinese interface. CheckAllTabs turns
 * the pages and calls Check for each one shown; Check settles the window, tests its title, starts
 * the walk and then takes a picture. CheckWidget measures one widget by its class, while
 * CheckChildren compares siblings and hands each child back to CheckWidget, so the two call each
 * other down the tree. A finding does not stop the walk. Sizes are read from real geometry, so
 * pending layout events have to be processed before any measuring.
 */
#include "app/gui/layout/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "controls/gui/embossed_static.h"
#include "platform/gui/qt_string.h"
#include "platform/string_table.h"
#include "support/english_words.h"

namespace {

// Names a widget for a report by class, object name if set, and up to 40 characters of its text,
// such as: QPushButton#apply "Apply".
QString Describe(QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
  if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text.left(40));
  return name;
}

// The text as shown: mnemonics taken out, a menu item's keys after the tab left off.
QString Shown(QString text) {
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab >= 0) text.truncate(tab);
  // A doubled ampersand stands for a real one, so it is parked as \x01 while the single ones are
  // removed: "A && &B" becomes "A \x01 &B", then "A \x01 B", and at last "A & B".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // This has to come before the lone ampersands go, since the pattern looks for one. Otherwise
  // "文件(&F)" would end as "文件(F)" and keep its key letter.
  text.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z0-9]\\)")));  // "文件(&F)"
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Measures the text without its mnemonic marks. With no flags set, QFontMetrics breaks at
// newlines, so a text of several lines gives the width of its widest line.
int TextWidth(const QFontMetrics& fm, const QString& text) {
  return fm.size(0, Shown(text)).width();
}

bool IsChinese() {
  return g_LanguageIsChinese != 0;
}

}  // namespace

// The three texts go into one arg call, which replaces the markers in a single pass, so a "%1"
// inside a widget's text is left alone. A null widget leaves the middle part empty.
void LayoutChecker::Problem(const QString& where, QWidget* widget, const QString& what) {
  m_problems << QStringLiteral("%1: %2: %3").arg(where, widget ? Describe(widget) : QString(), what);
}

// Tests one text in stages: a direct caption lookup, then texts built from captions, then single
// words. The first two return once they report, so a text known to the table is not reported again
// word by word; the later spacing and word tests can both report the same text.
void LayoutChecker::CheckText(const QString& raw, QWidget* widget, const QString& where) {
  if (!IsChinese()) return;
  const QString text = Shown(raw).trimmed();
  // Paths (serial devices, files) and lists of languages by their own names stay as they are.
  if (text.isEmpty() || text.startsWith(QLatin1Char('/')) ||
      (widget && widget->property("ownLanguageNames").toBool()))
    return;
  // An empty result counts as no caption. A caption that equals its own key is meant to read the
  // same in both languages, so it passes here and goes on to the later tests.
  const CString chinese = LookupCaption(ToCString(text));
  if (!chinese.IsEmpty() && chinese != ToCString(text)) {
    Problem(where, widget, QStringLiteral("still English: \"%1\"").arg(text));
    return;
  }
  // A text the program formats from one of the table's texts, or puts together from them.
  if (CaptionText(ToCString(text)) != ToCString(text)) {
    Problem(where, widget, QStringLiteral("still English: \"%1\"").arg(text));
    return;
  }
  // Words made of letters only, standing between other characters than letters and
  // digits, or before a number ("Diagram1"); a path within the text (a file a message
  // names) keeps its own spelling.
  static const QRegularExpression path(QStringLiteral("(?<![A-Za-z0-9_.])/[^\\s,\\x{3000}-\\x{ffff}]*"));
  // The lookahead also refuses a letter, so the match cannot shrink to part of a word: "abc_d"
  // would otherwise yield "ab". A single letter is too short to match, and "Diagram1" yields
  // "Diagram".
  static const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])[A-Za-z]{2,}(?![A-Za-z_])"));
  QString words = text;
  // A space replaces the path, not nothing, so the characters on both sides do not join into a
  // false word or a false missing space. "I/O" is not taken for a path, because its slash follows
  // a letter.
  words.replace(path, QStringLiteral(" "));
  // Chinese and a Latin word or a number stand one space apart ("字符集 1", "I/O 状态").
  static const QRegularExpression touching(
      QStringLiteral("[\\x{3400}-\\x{9fff}][A-Za-z0-9]|[A-Za-z0-9][\\x{3400}-\\x{9fff}]"));
  // One report per text is made here, for the first place found: "字符集1" is reported with "集1".
  if (const QRegularExpressionMatch m = touching.match(words); m.hasMatch())
    Problem(where, widget,
            QStringLiteral("no space between Chinese and a Latin word or number (\"%1\") in \"%2\"")
                .arg(m.captured(), text));
  QStringList english;
  for (auto it = word.globalMatch(words); it.hasNext();) {
    const QString w = it.next().captured();
    // Words that may stay English are dropped here; the rest are gathered so that one text gives
    // one line however many words it holds.
    if (!IsKeptEnglishWord(w.toStdU16String())) english << w;
  }
  if (!english.isEmpty())
    Problem(where, widget,
            QStringLiteral("English words in \"%1\": %2").arg(text, english.join(QLatin1Char(' '))));
}

// Checks the window as it stands now, with whichever tab pages are current. A null window is
// recorded as a problem, so a window that failed to open shows up in the results.
void LayoutChecker::Check(QWidget* window, const QString& name) {
  if (!window) {
    m_problems << name + QStringLiteral(": no window");
    return;
  }
  // Polishing applies the style, which can change fonts, and the event loop then delivers the
  // layout requests this causes. Measured earlier, widgets could still have their old sizes.
  window->ensurePolished();
  QCoreApplication::processEvents();
  CheckText(window->windowTitle(), window, name);
  CheckWidget(window, window, name);
  Shot(window, name);
}

// Runs Check on every page that can be shown, for each tab widget found at any depth. A window
// without tab widgets gets a single Check.
void LayoutChecker::CheckAllTabs(QWidget* window, const QString& name) {
  const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
  if (tabs.isEmpty()) {
    Check(window, name);
    return;
  }
  for (QTabWidget* tab : tabs) {
    // Tab widgets on a page that is not current are passed over. isVisibleTo asks whether the
    // widget would show if the window did, so the window itself need not be on screen.
    if (!tab->isVisibleTo(window)) continue;
    // The page is put back at the end of the loop, so the visibility of the next tab widget is
    // judged from the state the window came with.
    const int keep = tab->currentIndex();
    // A window keeps its size whichever tab is chosen: each tab is shown once
    // (a page may fill itself as it first shows), and the sizes then compared.
    QSize first;
    for (int i = 0; i < tab->count(); ++i) {
      tab->setCurrentIndex(i);
      QCoreApplication::processEvents();
      // The index is read back after the events have run, because a slot reacting to the change
      // may have moved it. Checking then would file another page's findings under this tab's name.
      if (tab->currentIndex() != i) {
        m_problems << QStringLiteral("%1: tab %2 could not be shown").arg(name).arg(i);
        continue;
      }
      // The name carries the tab's number from 1 and its caption, as in "Settings [2 Fonts]",
      // which marks both the problem lines and the picture.
      Check(window, QStringLiteral("%1 [%2 %3]").arg(name).arg(i + 1).arg(Shown(tab->tabText(i))));
      if (i == 0) first = window->size();
    }
    // A widget inside another has its size set from outside, so only a top-level window is held to
    // one size for all its tabs.
    if (window->isWindow()) {
      for (int i = 0; i < tab->count(); ++i) {
        tab->setCurrentIndex(i);
        QCoreApplication::processEvents();
        if (tab->currentIndex() == i && window->size() != first)
          m_problems << QStringLiteral("%1: the window is %2x%3 on tab %4 \"%5\", %6x%7 on the first")
                            .arg(name)
                            .arg(window->width())
                            .arg(window->height())
                            .arg(i + 1)
                            .arg(Shown(tab->tabText(i)))
                            .arg(first.width())
                            .arg(first.height());
      }
    }
    tab->setCurrentIndex(keep);
  }
}

// Saves a PNG of the window when the environment variable names a folder; unset or empty means no
// pictures. Names that reduce to the same file name replace each other's picture.
void LayoutChecker::Shot(QWidget* window, const QString& name) {
  const char* folder = std::getenv("ZOVUZI_LAYOUT_SHOTS");
  if (!folder || !*folder) return;
  QString file = name;
  // Each run of other characters becomes one underscore, which keeps brackets, spaces and slashes
  // out of the file name: "Main [2 字体]" gives "Main_2_字体_".
  file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9\\x{4e00}-\\x{9fa5}]+")), QStringLiteral("_"));
  QDir().mkpath(QString::fromLocal8Bit(folder));
  window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(file + QStringLiteral(".png")));
}

// Picks the test by class, and the first branch that returns ends the walk for that widget. A new
// branch for a derived class must stand before the one for its base. What no branch ends is
// treated as a container and goes to CheckChildren at the bottom.
void LayoutChecker::CheckWidget(QWidget* w, QWidget* window, const QString& where) {
  const QFontMetrics fm(w->font());
  QStyle* style = w->style();

  if (auto* label = qobject_cast<QLabel*>(w)) {
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return;
    // The language test comes before the rich text exit, so marked-up text is still read for
    // English although its size is not measured; plain font metrics would count the tags as text.
    CheckText(text, w, where);
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
      return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // For wrapped text the width is given and the height must follow: a label whose text takes 48
    // px at its present width but is 40 px high is reported.
    if (label->wordWrap()) {
      if (label->heightForWidth(label->width()) > label->height())
        Problem(where, w,
                QStringLiteral("wrapped text needs %1 px, has %2")
                    .arg(label->heightForWidth(label->width()))
                    .arg(label->height()));
      return;
    }
    // A label with a buddy hides the ampersand of its mnemonic, so it must not count towards the
    // width; without a buddy the ampersand is drawn and does count. The height test lets one line
    // be a pixel short: 20 px in a room of 19 passes.
    const QSize need = fm.size(label->buddy() ? Qt::TextShowMnemonic : 0, text);
    if (need.width() > room.width() || fm.height() > room.height() + 1)
      Problem(where, w,
              QStringLiteral("text needs %1x%2, has %3x%4")
                  .arg(need.width())
                  .arg(need.height())
                  .arg(room.width())
                  .arg(room.height()));
    return;
  }
  // dynamic_cast finds the class whether or not it carries Qt's own type information. The text
  // must leave 4 px of the width free: in a widget 100 px wide, 96 passes and 97 is reported.
  if (auto* emboss = dynamic_cast<CEmbossedStatic*>(w)) {
    const QString text = ToQString(emboss->GetWindowText());
    CheckText(text, w, where);
    const QSize need = fm.size(0, text);
    if (need.width() + 4 > w->width() || need.height() > w->height())
      Problem(where, w,
              QStringLiteral("text needs %1x%2, has %3x%4")
                  .arg(need.width())
                  .arg(need.height())
                  .arg(w->width())
                  .arg(w->height()));
    return;
  }
  if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (!group->title().isEmpty()) {
      CheckText(group->title(), w, where);
      // The option is filled by hand so that the style can tell where it puts the title. The
      // title's width is added to that left edge: starting at 9 and 80 px wide, it needs a box of
      // at least 93 px.
      QStyleOptionGroupBox option;
      option.initFrom(group);
      option.text = group->title();
      option.lineWidth = 1;
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      option.textAlignment = group->alignment();
      const QRect label =
          style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
      if (label.left() + TextWidth(fm, group->title()) > group->width() - 4)
        Problem(where, w,
                QStringLiteral("title needs %1 px, has %2")
                    .arg(label.left() + TextWidth(fm, group->title()))
                    .arg(group->width() - 4));
    }
    CheckChildren(w, window, where);
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    // An icon-only tool button does not draw its text, so neither its language nor its width is
    // tested.
    if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      return;
    CheckText(text, w, where);
    // The style gives the part left for the text; for check boxes and radio buttons that leaves
    // out the indicator. Other kinds of button get a fixed border taken off. The height may fall
    // short by up to 2 px.
    QRect room = button->rect();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    if (qobject_cast<QCheckBox*>(w))
      room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    else if (qobject_cast<QRadioButton*>(w))
      room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    else if (qobject_cast<QPushButton*>(w))
      room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    else
      room = button->rect().adjusted(3, 2, -3, -2);
    const QSize need(TextWidth(fm, text), fm.height());
    if (need.width() > room.width() || need.height() > room.height() + 2)
      Problem(where, w,
              QStringLiteral("text needs %1x%2, has %3x%4")
                  .arg(need.width())
                  .arg(need.height())
                  .arg(room.width())
                  .arg(room.height()));
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field =
        style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // Every entry is measured, not just the current one, since each can be chosen. A 70 px text
    // with a 16 px icon needs 70 + 16 + 4 = 90, so a field of 91, which offers 89, is reported.
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      CheckText(text, w, where);
      const int need =
          fm.horizontalAdvance(text) + (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4);
      if (need > field.width() - 2)
        Problem(
            where, w,
            QStringLiteral("entry \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(field.width() - 2));
    }
    if (combo->height() < fm.height() + 2)
      Problem(where, w, QStringLiteral("%1 px high for text of %2").arg(combo->height()).arg(fm.height()));
    return;
  }
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls =
        QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.frame = spin->hasFrame();
    const QRect field = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    // This is the value as displayed, with prefix and suffix. Only the present value is measured,
    // so a longer one within the range is not covered.
    const QString text = spin->text();
    if (fm.horizontalAdvance(text) > field.width() - 4)
      Problem(where, w,
              QStringLiteral("value \"%1\" needs %2 px, has %3")
                  .arg(text)
                  .arg(fm.horizontalAdvance(text))
                  .arg(field.width() - 4));
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // In other echo modes the characters drawn are not the stored text, so its width would say
    // nothing. The content is measured but not put to the language test.
    if (edit->echoMode() != QLineEdit::Normal || edit->text().isEmpty()) return;
    const int room = edit->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) - 4 -
                     edit->textMargins().left() - edit->textMargins().right();
    if (fm.horizontalAdvance(edit->text()) > room)
      Problem(where, w,
              QStringLiteral("text \"%1\" needs %2 px, has %3")
                  .arg(edit->text())
                  .arg(fm.horizontalAdvance(edit->text()))
                  .arg(room));
    return;
  }
  // There is no return here: a dock widget goes on to the end of the method, where its contents
  // are walked.
  if (auto* dock = qobject_cast<QDockWidget*>(w)) CheckText(dock->windowTitle(), w, where);
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      const QString text = tabs->tabText(i);
      CheckText(text, w, where);
      // QRect::right() is the last pixel inside, so a tab may reach one pixel past the bar: with a
      // bar 200 px wide, a right edge of 200 passes and 201 is reported.
      const QRect r = tabs->tabRect(i);
      // Half of the style's horizontal tab padding is enough; asking for all of it would report
      // tabs whose text is still whole.
      const int need =
          TextWidth(fm, text) + style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
      if (r.left() < 0 || r.right() >= tabs->width() + 1 || r.bottom() >= tabs->height() + 1)
        Problem(where, w, QStringLiteral("tab \"%1\" lies outside the bar").arg(text));
      else if (need > r.width())
        Problem(where, w,
                QStringLiteral("tab \"%1\" needs %2 px, has %3").arg(text).arg(need).arg(r.width()));
    }
    return;
  }
  if (auto* tabWidget = qobject_cast<QTabWidget*>(w)) {
    // The bar and the page are visited directly because Qt gives its inner parts names starting
    // with "qt_", which CheckChildren skips. Only the current page is walked; CheckAllTabs brings
    // up the others.
    CheckWidget(tabWidget->tabBar(), window, where);
    if (QWidget* page = tabWidget->currentWidget()) CheckChildren(page, window, where);
    return;
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
    // Item views put off their layout, so it is forced here; the scroll bar's range and the item
    // rectangles below could otherwise be out of date.
    view->doItemsLayout();
    if (view->horizontalScrollBar()->maximum() > 0 &&
        view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
      Problem(where, w, QStringLiteral("needs a horizontal scroll bar for its items"));
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      const int room = list->viewport()->width() - 4;
      // The limit of 500 entries keeps long lists from slowing the run; entries beyond it are not
      // looked at.
      for (int i = 0; i < list->count() && i < 500; ++i) {
        const QString text = list->item(i)->text();
        CheckText(text, w, where);
        if (list->wordWrap()) {
          // A list that breaks its entries into lines: each line fits, and the row holds them all.
          const QRect row = list->visualItemRect(list->item(i));
          // The height given is large enough not to limit the text, so the result shows what the
          // wrapped lines really take. The width can still exceed the room when a single word is
          // too long to break.
          const QRect need = fm.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, text);
          if (need.width() > room || need.height() > row.height())
            Problem(where, w,
                    QStringLiteral("wrapped item \"%1\" needs %2x%3, has %4x%5")
                        .arg(text)
                        .arg(need.width())
                        .arg(need.height())
                        .arg(room)
                        .arg(row.height()));
          continue;
        }
        if (fm.horizontalAdvance(text) > room)
          Problem(where, w,
                  QStringLiteral("item \"%1\" needs %2 px, has %3")
                      .arg(text)
                      .arg(fm.horizontalAdvance(text))
                      .arg(room));
      }
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      if (!tree->isHeaderHidden()) {
        for (int c = 0; c < tree->columnCount(); ++c) {
          const QString text = tree->headerItem()->text(c);
          CheckText(text, w, where);
          // The style's header margin is counted on both sides of the heading.
          const int need =
              fm.horizontalAdvance(text) + 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree);
          if (need > tree->header()->sectionSize(c))
            Problem(where, w,
                    QStringLiteral("heading \"%1\" needs %2 px, has %3")
                        .arg(text)
                        .arg(need)
                        .arg(tree->header()->sectionSize(c)));
        }
      }
      int checked = 0;
      // The iterator goes through all levels of the tree, and the limit counts items, not cells.
      for (QTreeWidgetItemIterator it(tree); *it && checked < 500; ++it, ++checked) {
        QTreeWidgetItem* item = *it;
        for (int c = 0; c < tree->columnCount(); ++c) {
          const QString text = item->text(c);
          if (text.isEmpty()) continue;
          CheckText(text, w, where);
          const QRect cell = tree->visualItemRect(item);
          int room = tree->header()->sectionSize(c);
          // Only the first column is indented. With a section of 200, an indentation of 20,
          // decorated roots and an item two levels down, 200 - 3 * 20 - 6 leaves 134 px for the
          // text.
          if (c == 0) {
            int depth = 0;
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
            room -= (depth + (tree->rootIsDecorated() ? 1 : 0)) * tree->indentation();
          }
          room -= 6;
          // An item without a valid rectangle is not laid out, so its width is not tested, though
          // its language already was.
          if (cell.isValid() && fm.horizontalAdvance(text) > room)
            Problem(where, w,
                    QStringLiteral("item \"%1\" needs %2 px, has %3")
                        .arg(text)
                        .arg(fm.horizontalAdvance(text))
                        .arg(room));
        }
      }
    }
    return;
  }
  // Only read-only text counts as the program's own; what stands in an editable field belongs to
  // the user and ends at the next test.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && plain->isReadOnly()) {
    // A text the program writes (a list, a report): each line in the interface's language.
    for (const QString& line : plain->toPlainText().split(QLatin1Char('\n'))) CheckText(line, w, where);
    return;
  }
  if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QProgressBar*>(w) ||
      qobject_cast<QSlider*>(w) || qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w))
    return;
  if (auto* bar = qobject_cast<QMenuBar*>(w)) {
    // Only the titles on the bar are read here; the entries of the menus below them are not
    // opened.
    for (QAction* action : bar->actions()) CheckText(action->text(), w, where);
    return;
  }
  // The walk ends at a tool bar, so the buttons on it are not tested.
  if (auto* tool = qobject_cast<QToolBar*>(w)) {
    (void)tool;
    return;
  }
  CheckChildren(w, window, where);
}

// Gathers the visible children once, then tests them for leaving the parent, covering a group
// title, overlapping, touching and uneven spacing, and last walks into each. geometry() is
// relative to the parent, so the rectangles of siblings can be compared directly.
void LayoutChecker::CheckChildren(QWidget* parent, QWidget* window, const QString& where) {
  QList<QWidget*> children;
  for (QObject* o : parent->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    // A dialog can be a child object yet have screen coordinates of its own, so windows are left
    // out along with hidden children.
    if (!child || child->isWindow() || !child->isVisibleTo(window)) continue;
    // Qt's own parts, but for a message box's text and buttons.
    if (child->objectName().startsWith(QLatin1String("qt_")) &&
        !child->objectName().startsWith(QLatin1String("qt_msgbox")))
      continue;
    children << child;
  }
  const QRect inside = parent->rect();
  for (QWidget* child : children) {
    const QRect r = child->geometry();
    // Only a child that is partly outside is reported. In a parent 200 px wide, one at x 190 and
    // 20 px wide is caught, while one starting at 200 no longer intersects and passes.
    if (!qobject_cast<QDockWidget*>(parent) && !inside.contains(r) && r.intersects(inside))
      Problem(where, child,
              QStringLiteral("reaches out of its parent (%1,%2 %3x%4 in %5x%6)")
                  .arg(r.x())
                  .arg(r.y())
                  .arg(r.width())
                  .arg(r.height())
                  .arg(inside.width())
                  .arg(inside.height()));
  }
  // The frame and title of a group box that holds its controls as children.
  if (auto* group = qobject_cast<QGroupBox*>(parent); group && !group->title().isEmpty()) {
    const QFontMetrics fm(group->font());
    for (QWidget* child : children)
      if (child->geometry().top() < fm.height() / 2 + 2)
        Problem(where, child, QStringLiteral("lies over the title of its group box"));
  }
  for (int i = 0; i < children.size(); ++i) {
    QWidget* a = children[i];
    const QRect ra = a->geometry();
    // Starting at i + 1 takes each pair once and keeps a widget from being compared with itself.
    for (int j = i + 1; j < children.size(); ++j) {
      QWidget* b = children[j];
      const QRect rb = b->geometry();
      if (!ra.intersects(rb)) continue;
      auto* ga = qobject_cast<QGroupBox*>(a);
      auto* gb = qobject_cast<QGroupBox*>(b);
      if (ga || gb) {
        // A control beside a group box frame: wholly inside, clear of the title, or wholly outside.
        QGroupBox* g = ga ? ga : gb;
        QWidget* c = ga ? b : a;
        const QRect frame = g->geometry();
        const QRect rc = c->geometry();
        // A group box nested whole in another is in order, whichever of the two comes first in the
        // list.
        if (qobject_cast<QGroupBox*>(c) && (frame.contains(rc) || rc.contains(frame))) continue;
        const QFontMetrics fm(g->font());
        // The title takes a full text line off the top, the other sides 2 px. A box of 200x100
        // with a 16 px font leaves 196x82 for the control. Controls wholly outside do not get this
        // far, as they do not intersect.
        const int top = g->title().isEmpty() ? 2 : fm.height();
        const QRect inner = frame.adjusted(2, top, -2, -2);
        if (!inner.contains(rc))
          Problem(where, c, QStringLiteral("crosses the frame of group box \"%1\"").arg(Shown(g->title())));
        continue;
      }
      // A window laid over the page area of a tab control whose pages are empty (the palette's views).
      auto overPages = [](QWidget* tabs, QWidget* x) {
        // mapTo brings the page into the coordinates of the tab widget's parent, in which its
        // sibling's geometry is given. The 4 px allow the sibling to reach slightly over the
        // page's edge.
        auto* t = qobject_cast<QTabWidget*>(tabs);
        return t && t->currentWidget() && t->currentWidget()->children().isEmpty() &&
               QRect(t->currentWidget()->mapTo(t->parentWidget(), QPoint()), t->currentWidget()->size())
                   .adjusted(-4, -4, 4, 4)
                   .contains(x->geometry());
      };
      if (overPages(a, b) || overPages(b, a)) continue;
      auto empty = [](QWidget* x) {
        auto* label = qobject_cast<QLabel*>(x);
        return label && label->text().isEmpty() && label->pixmap().isNull();
      };
      // A label with neither text nor picture shows nothing that could be covered, so it may share
      // its place with another control.
      if (empty(a) || empty(b)) continue;
      Problem(where, a, QStringLiteral("overlaps %1").arg(Describe(b)));
    }
  }
  // Controls side by side keep a gap: two that touch (no pixel between them) read
  // as one. A spin box's arrows sit on its edit by design.
  auto control = [](QWidget* x) {
    if (auto* label = qobject_cast<QLabel*>(x)) return !label->text().isEmpty();
    // QToolButton is also a QAbstractButton, so it must be ruled out before the line below would
    // accept it.
    if (qobject_cast<QToolButton*>(x)) return false;  // arrows and pictures, set in rows
    return qobject_cast<QAbstractButton*>(x) || qobject_cast<QLineEdit*>(x) || qobject_cast<QComboBox*>(x) ||
           qobject_cast<QAbstractSpinBox*>(x) || qobject_cast<QAbstractItemView*>(x) ||
           qobject_cast<QGroupBox*>(x) || qobject_cast<QPlainTextEdit*>(x);
  };
  // Bars, docks and main windows set their parts edge to edge, so the gap and spacing tests are
  // kept to ordinary dialog surfaces.
  const bool dialogPart = !qobject_cast<QMainWindow*>(parent) && !qobject_cast<QDockWidget*>(parent) &&
                          !qobject_cast<QToolBar*>(parent) && !qobject_cast<QMenuBar*>(parent) &&
                          !parent->inherits("QStatusBar") && !parent->inherits("QDialogButtonBox");
  for (int i = 0; dialogPart && i < children.size(); ++i) {
    QWidget* a = children[i];
    if (!control(a)) continue;
    const QRect ra = a->geometry();
    for (int j = i + 1; j < children.size(); ++j) {
      QWidget* b = children[j];
      if (!control(b)) continue;
      const QRect rb = b->geometry();
      // Overlapping pairs were already judged above; from here on the two are apart or edge to
      // edge.
      if (ra.intersects(rb)) continue;
      // right() and bottom() are the last pixels inside, hence the - 1. If one control covers x 10
      // to 19, a neighbour starting at 20 has a gap of 0 and one at 21 a gap of 1. The value is
      // negative where the two share that axis.
      const int gapX = std::max(rb.left() - ra.right(), ra.left() - rb.right()) - 1;
      const int gapY = std::max(rb.top() - ra.bottom(), ra.top() - rb.bottom()) - 1;
      // Only a gap of exactly 0 counts, and the two must also share more than one pixel row, so
      // controls that meet just at a corner pass.
      const bool besideX = gapX >= 0 && gapX < 1 && ra.top() < rb.bottom() && rb.top() < ra.bottom();
      const bool besideY = gapY >= 0 && gapY < 1 && ra.left() < rb.right() && rb.left() < ra.right();
      if (besideX || besideY) Problem(where, a, QStringLiteral("touches %1").arg(Describe(b)));
    }
  }
  // Group boxes stacked in one column (same left edge and width) are spaced
  // evenly: rows that close up around hidden controls must not leave one gap
  // wide and the next narrow.
  if (dialogPart) {
    QList<QGroupBox*> groups;
    for (QWidget* child : children)
      if (auto* g = qobject_cast<QGroupBox*>(child)) groups << g;
    // The column search below depends on this order, since it compares each group with the last
    // one taken from above.
    std::sort(groups.begin(), groups.end(), [](QGroupBox* a, QGroupBox* b) { return a->y() < b->y(); });
    for (int i = 0; i < groups.size(); ++i) {
      // A column runs on while nothing stands between one group and the next.
      QList<QGroupBox*> column{groups[i]};
      for (int j = i + 1; j < groups.size(); ++j) {
        QGroupBox* g = groups[j];
        // A group of another column is skipped without ending this one, so columns standing side
        // by side are told apart.
        if (g->x() != groups[i]->x() || g->width() != groups[i]->width()) continue;
        const QRect above = column.last()->geometry();
        if (g->y() <= above.bottom()) continue;
        // The strip between the two boxes starts one pixel below the upper one, so that box does
        // not count as standing in it. Any other child there, such as a label, ends the column.
        const QRect between(above.left(), above.bottom() + 1, above.width(), g->y() - above.bottom() - 1);
        if (std::any_of(children.begin(), children.end(),
                        [&](QWidget* c) { return c != g && c->geometry().intersects(between); }))
          break;
        column << g;
      }
      // Two boxes have a single gap, and there is nothing to compare it with.
      if (column.size() < 3) continue;
      int narrow = INT_MAX, wide = 0;
      for (int k = 1; k < column.size(); ++k) {
        const int gap = column[k]->y() - column[k - 1]->geometry().bottom() - 1;
        narrow = std::min(narrow, gap);
        wide = std::max(wide, gap);
      }
      // The gaps may differ by 4 px, or by as much as the narrowest if that is more: 6 and 12
      // pass, 6 and 13 are reported, and so are 2 and 7.
      if (wide - narrow > std::max(4, narrow)) {
        Problem(where, column.first(),
                QStringLiteral("starts a column of group boxes spaced unevenly (%1 to %2 px)")
                    .arg(narrow)
                    .arg(wide));
        break;  // one report per parent is enough
      }
    }
  }
  // Children with a finding are walked as well, so one fault does not hide those deeper down.
  for (QWidget* child : children) CheckWidget(child, window, where);
}
