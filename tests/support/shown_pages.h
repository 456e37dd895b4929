// What a sheet shows, control by control: the tests' way to judge what a device gives
// back by the pages a user reads. A sheet opened on a diagram's block (or on the
// program's settings) is compared with the same sheet opened on what a device gives back
// of it: each page's controls as the user sees them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class CControlHost;
class CParamPage;
class CZaradDoc;
class OpenSheet;

// One control as a page shows it: where it stands (the page's title, the caption before
// it and its id) and what it shows: "hidden", else its text, check, the entry chosen or
// the entries, and "(disabled)" where the user cannot change it.
struct ShownControl {
  std::string where;
  std::string state;
  friend bool operator==(const ShownControl&, const ShownControl&) = default;
};

// What of a control of a page (in the state its host shows) its record keeps: all it
// shows; its value but not whether the user can change it (which follows a setting not
// kept); or nothing (a value the device does not keep, or the editor's own), and then the
// control is not said.
enum class Kept { kAll, kValue, kNothing };
using KeptOf = std::function<Kept(const CParamPage& page, int id, const CControlHost& host)>;

// Every page of the sheet (but the comment page), each control in keyboard order. A
// function block a control names ("B12", "B12[On Delay]") is named by its place among
// the document's function blocks ("B@3"), so that a diagram numbered with gaps and the
// program a device gives back, numbered by place, name the same block alike. A message
// text's screen follows its page's controls, as its grid shows it: each display line's
// cells, and each element by its place on the screen (the cells it is drawn over, whether
// it is crossed out, the texts drawn in its box and what the dialog a double click opens
// on it shows).
std::vector<ShownControl> ShownBySheet(OpenSheet& sheet, const CZaradDoc& doc, const KeptOf& kept = {});

// The first control that shows otherwise, said for a test's failure ("page 'Parameter',
// 'On delay' (1003) shows \"12\", comes back \"13\""); empty when they are alike.
std::string FirstShownDifference(const std::vector<ShownControl>& held,
                                 const std::vector<ShownControl>& back);

// How a control of a sheet's page is named in a test's failure, as ShownControl::where
// names it: "page 'Parameter', 'On delay' (1003)".
std::string ControlName(OpenSheet& sheet, size_t page, int id);

// The places of a document's function blocks by their numbers.
std::map<int, int> FunctionBlockPlaces(const CZaradDoc& doc);
