#include "editor/document_save.h"

#include <filesystem>
#include <system_error>

#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

const char16_t kFailedToSave[] = u"Failed to save document.";
const char16_t kFbdExtension[] = u".bfb";

std::filesystem::path ToPath(const CString& path) {
  return std::filesystem::path(CStringToFileName(path));
}

}  // namespace

CString GetAbsoluteFilePath(const CString& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToPath(path), ec);
  return ec ? path : FileNameToCString(absolute.lexically_normal().string());
}

CString GetFileTitle(const CString& path) {
  return FileNameToCString(ToPath(path).filename().string());
}

CString GetDefaultSaveName(const CString& title, int kind) {
  CString name = title;
  const int cut = name.FindOneOf(CString(u" #%;/\\"));
  if (cut >= 0) name = name.Left(cut);
  name += kind == kDocLadder ? LoadString(IDS_LADDER_EXT) : CString(kFbdExtension);
  return name;
}

bool SaveDocument(CSavableDocument& doc, const CString& path, CSaveNamePrompt* prompt, bool replace) {
  CString target = path;
  // A document opened without parts of its file does not silently take that file's
  // place: the user chooses another name, or to replace it knowingly.
  if (!target.IsEmpty() && doc.IsOpenedWithLosses() && !doc.GetPathName().IsEmpty() &&
      GetAbsoluteFilePath(target) == doc.GetPathName()) {
    const CString text = FormatString(
        u"\"%ls\" was opened without the parts of it that were damaged. Saving over it would lose "
        u"those parts for good.\n\nSave the diagram under another name instead?\n(No replaces the file.)",
        target.GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
      case IDCANCEL:
        return false;
      case IDYES:
        target.Empty();
        break;
      default:
        break;
    }
  }
  if (target.IsEmpty()) {
    target = doc.GetPathName();
    if (target.IsEmpty()) target = GetDefaultSaveName(doc.GetTitle(), doc.GetKind());
    if (prompt == nullptr || !prompt->PromptSaveFileName(doc, &target) || target.IsEmpty()) return false;
  }
  // A failed save leaves the file that was there untouched; nothing is removed.
  CString error;
  if (!doc.OnSaveDocument(target, &error)) {
    AfxMessageBox(error.IsEmpty() ? CString(kFailedToSave) : error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (replace) {
    doc.SetPathName(GetAbsoluteFilePath(target));
    doc.SetTitle(GetFileTitle(target));
    doc.SetModifiedFlag(false);
  }
  return true;
}

bool SaveDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  return SaveDocument(doc, doc.GetPathName(), prompt);
}

bool SaveModifiedDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  if (!doc.IsModified()) return true;
  const CString name = doc.GetPathName().IsEmpty() ? doc.GetTitle() : doc.GetPathName();
  CString text = LoadString(AFX_IDP_ASK_TO_SAVE);
  text.Replace(CString(u"%1"), name);
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return false;
    case IDYES:
      return SaveDocument(doc, prompt);
    default:
      return true;
  }
}

void OfferInterruptedSaves(const CString* path) {
  const std::filesystem::path target = path ? ToPath(*path) : std::filesystem::path();
  for (const InterruptedSave& save : FindInterruptedSaves(path ? &target : nullptr)) {
    const CString name = FileNameToCString(save.target.string());
    const CString text = FormatString(
        u"The program stopped while it was saving \"%ls\", so the file may be incomplete. The "
        u"content it had before that save was kept.\n\nPut that content back into the file?\n(No "
        u"keeps the file as it is and drops the kept content; Cancel asks again next time.)",
        name.GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
      case IDYES:
        if (const std::string error = RestoreInterruptedSave(save); !error.empty())
          AfxMessageBox(CString::FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        break;
      case IDNO:
        DiscardInterruptedSave(save);
        break;
      default:
        break;
    }
  }
}
