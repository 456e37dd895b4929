/*
 * Builds two dialogs that edit one setting for each of 32 analog outputs, on a shared grid of
 * eight modules by four outputs. Each constructor fills its controls from the document and keeps
 * them by output index. OnOK collects them into a full vector and, only if that differs from the
 * document's, stores it and saves an undo snapshot; Cancel writes nothing.
 */
#include "properties/gui/analog_output_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/edit_behavior.h"
#include "controls/gui/valid_edit.h"
#include "model/zarad_doc.h"
#include "platform/gui/qt_string.h"
#include "platform/string_table.h"

std::function<int(QDialog& dialog)> g_analogOutputDialogRunner;

int RunAnalogOutputDialog(QDialog& dialog) {
  // An empty std::function throws when called, so it is tested first and exec() is the fallback.
  return g_analogOutputDialogRunner ? g_analogOutputDialogRunner(dialog) : dialog.exec();
}

namespace {

// Eight rows ("Main", "Ext.1".."Ext.7") of four columns ("AQ0".."AQ3"); make(i) builds control i.
template <typename Make>
void LayOutOutputs(QDialog* dialog, Make make) {
  auto* grid = new QGridLayout;
  for (int c = 0; c < 4; ++c)
    grid->addWidget(new QLabel(QString("AQ%1").arg(c), dialog), 0, c + 1, Qt::AlignHCenter);
  for (int r = 0; r < 8; ++r) {
    grid->addWidget(new QLabel(QtCaption(r == 0 ? QString("Main") : QString("Ext.%1").arg(r)), dialog), r + 1,
                    0);
    // Output index is row times four plus column, so AQ1 of Ext.2 is 2 * 4 + 1 = 9. The same index
    // addresses the document's vectors.
    for (int c = 0; c < 4; ++c) grid->addWidget(make(r * 4 + c), r + 1, c + 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // OnOK is found by name at run time, since only a QDialog is known here. It must stay
  // Q_INVOKABLE under this exact name; a rename would still compile but leave the OK button
  // without effect.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                   [dialog] { QMetaObject::invokeMethod(dialog, "OnOK", Qt::DirectConnection); });
}

}  // namespace

CFixedValueDlg::CFixedValueDlg(CZaradDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
  setObjectName("fixedValueDlg");
  setWindowTitle(QtCaption("Fixed value"));
  m_tip.Create(this);
  CString tip;
  tip.Format(LoadString(376).GetString(), 0, 10);
  tip += u"V";
  LayOutOutputs(this, [&](int i) {
    auto* edit = new CNumericEdit(9, 4, this);
    edit->setObjectName(QString("fixedValue%1").arg(i));
    edit->SetMaxWholeDigits(2);
    edit->SetMaxDecimalPlaces(2);
    edit->AllowNegative(false);
    edit->SetRange(0.0, 10.0);
    edit->ModifyFlags(EDIT_CLAMP_OUT_OF_RANGE, 0);
    const size_t at = static_cast<size_t>(i);
    // The document's vector may be shorter than 32; outputs beyond its end show 0.
    edit->SetValue(at < m_doc.m_aqFixedValue.size() ? m_doc.m_aqFixedValue[at] : 0.0);
    edit->setMouseTracking(true);
    m_tip.AddTool(edit, tip);
    edit->setFixedWidth(60);
    m_edits[at] = edit;
    return edit;
  });
}

void CFixedValueDlg::OnOK() {
  std::vector<double> values(kAnalogOutputCount, 0.0);
  for (size_t i = 0; i < m_edits.size(); ++i) values[i] = m_edits[i]->GetDouble();
  // Vectors of different length also compare unequal, so a short one is replaced by the full 32
  // values even if no value was edited. The new values are stored before the snapshot is taken, so
  // it includes them.
  if (values != m_doc.m_aqFixedValue) {
    m_doc.m_aqFixedValue = values;
    m_doc.m_undo.SaveSnapshot(&m_doc);  // a step, which marks the diagram
  }
  accept();
}

CValueRangeTypeDlg::CValueRangeTypeDlg(CZaradDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
  setObjectName("valueRangeTypeDlg");
  setWindowTitle(QtCaption("Value range type"));
  LayOutOutputs(this, [&](int i) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString("rangeType%1").arg(i));
    list->addItems({"0-20 mA / 0-10V", "4-20 mA"});
    const size_t at = static_cast<size_t>(i);
    const int type = at < m_doc.m_aqRangeType.size() ? m_doc.m_aqRangeType[at] : 0;
    // Only a stored 1 selects "4-20 mA"; any other value shows the first entry.
    list->setCurrentIndex(type == 1 ? 1 : 0);
    m_lists[at] = list;
    return list;
  });
}

void CValueRangeTypeDlg::OnOK() {
  std::vector<BYTE> types(kAnalogOutputCount, 0);
  // A list without a selection reports -1, which is stored as 0.
  for (size_t i = 0; i < m_lists.size(); ++i)
    types[i] = static_cast<BYTE>(std::max(0, m_lists[i]->currentIndex()));
  if (types != m_doc.m_aqRangeType) {
    m_doc.m_aqRangeType = types;
    m_doc.m_undo.SaveSnapshot(&m_doc);  // a step, which marks the diagram
  }
  accept();
}
