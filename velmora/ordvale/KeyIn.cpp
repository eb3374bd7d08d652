/*
 * Reads text typed into the key-in window as a 2D or 3D point, a relative 2D offset, a number or a
 * yes/no answer, and passes Enter and Esc from that window to the hub. KeyInParse splits the text
 * into parts and reads each one with a number reader that ignores the locale. It then picks the
 * kind from the number of parts and the mask of kinds asked for. KeyInWhat words the same mask for
 * the refusal messages. CKeyInEdit catches Enter and Esc both in PreTranslateMessage and in
 * OnKeyDown, and hands them to the hub's KeyIn or KeyInEscape.
 */
#include "velmora/ordvale/KeyIn.h"

#include "platform/vurode/Accessors.h"
#include "platform/win/Messages.h"
#include "velmora/ordvale/Ordvale.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cwctype>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Typed text up to this long is named in the message that refuses it.
constexpr size_t kNamedChars = 8;

std::wstring KeyInLower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

bool KeyInBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A number as typed: digits, one point, a sign, an exponent; nothing else (no "inf", "nan" or
// hexadecimal). Read the same whatever the locale says about decimal points.
bool KeyInNumber(const std::wstring& part, double& out) {
  if (part.empty() || part.size() > 40) return false;
  std::string ascii;
  for (wchar_t c : part) {
    // Only these characters pass, so words such as "inf" never reach from_chars.
    if (!(std::iswdigit(static_cast<wint_t>(c)) || c == L'.' || c == L'+' || c == L'-' ||
          c == L'e' || c == L'E'))
      return false;
    ascii += static_cast<char>(c);
  }
  // from_chars takes no leading plus.
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (*first == '+') ++first;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(first, last, v);
  // Checking end against last refuses trailing text, so "1.2.3" fails after reading 1.2. out is
  // written only when the read succeeds.
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The parts between commas, or between runs of spaces when there is no comma.
std::vector<std::wstring> KeyInParts(const std::wstring& text) {
  std::vector<std::wstring> parts;
  // With a comma present, empty parts are kept, so "3,,4" gives three parts and the empty one
  // later fails as a number. Without commas, a run of spaces counts as one break, so "3   4" gives
  // "3" and "4".
  const bool commas = text.find(L',') != std::wstring::npos;
  std::wstring cur;
  auto flush = [&](bool keepEmpty) {
    size_t a = 0, b = cur.size();
    while (a < b && KeyInBlank(cur[a])) ++a;
    while (b > a && KeyInBlank(cur[b - 1])) --b;
    if (b > a || keepEmpty) parts.push_back(cur.substr(a, b - a));
    cur.clear();
  };
  for (wchar_t c : text) {
    if (commas ? c == L',' : KeyInBlank(c)) flush(commas);
    else cur += c;
  }
  // The last part has no separator after it. In comma mode a trailing comma leaves an empty final
  // part, so "3,4," is refused.
  flush(commas);
  return parts;
}

// cos and sin of an angle in degrees, exact at the quarter turns ("@50<90" is straight up).
void KeyInDirection(double degrees, double& c, double& s) {
  double a = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 stays -90 here and then becomes 270, giving c = 0 and
  // s = -1.
  if (a < 0) a += 360.0;
  // Exact values avoid cos(pi/2) coming out as a tiny non-zero number.
  if (a == 0.0 || a == 90.0 || a == 180.0 || a == 270.0) {
    const int q = int(a / 90.0);
    c = q == 0 ? 1.0 : q == 2 ? -1.0 : 0.0;
    s = q == 1 ? 1.0 : q == 3 ? -1.0 : 0.0;
    return;
  }
  const double r = a * std::numbers::pi / 180.0;
  c = std::cos(r);
  s = std::sin(r);
}

// "@dx,dy" or "@distance<angle" (the text after the "@"): the offset, or false.
bool KeyInOffset(const std::wstring& text, double out[2]) {
  const size_t lt = text.find(L'<');
  if (lt == std::wstring::npos) {
    const std::vector<std::wstring> parts = KeyInParts(text);
    return parts.size() == 2 && KeyInNumber(parts[0], out[0]) && KeyInNumber(parts[1], out[1]);
  }
  const std::vector<std::wstring> dist = KeyInParts(text.substr(0, lt));
  const std::vector<std::wstring> angle = KeyInParts(text.substr(lt + 1));
  double d = 0.0, a = 0.0;
  if (dist.size() != 1 || angle.size() != 1 || !KeyInNumber(dist[0], d) || !KeyInNumber(angle[0], a))
    return false;
  double c = 0.0, s = 0.0;
  KeyInDirection(a, c, s);
  out[0] = d * c;
  out[1] = d * s;
  // A huge distance can overflow the product, so the result is checked again.
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

}  // namespace

CString KeyInWhat(int kinds) {
  if (kinds == 0) kinds = CCommand::kKeyInP2D;
  std::vector<std::wstring> what;
  if (kinds & CCommand::kKeyInP2D) what.push_back(L"a point x,y");
  if (kinds & CCommand::kKeyInP3D) what.push_back(L"a point x,y,z");
  // Double wins over Int in the wording, since a double also takes whole numbers. P2D|Double reads
  // "a point x,y or a number".
  if (kinds & CCommand::kKeyInDouble) what.push_back(L"a number");
  else if (kinds & CCommand::kKeyInInt) what.push_back(L"a whole number");
  if (kinds & CCommand::kKeyInBool) what.push_back(L"yes or no");
  std::wstring s;
  for (size_t i = 0; i < what.size(); ++i) {
    // Items after the first are joined by ", ", except the last, which gets " or ".
    if (i) s += i + 1 == what.size() ? L" or " : L", ";
    s += what[i];
  }
  return CString(s.c_str());
}

BOOL KeyInParse(const wchar_t* text, int kinds, KeyInValue& value, CString* error) {
  if (kinds == 0) kinds = CCommand::kKeyInP2D;
  const std::wstring typed = text ? text : L"";
  auto refuse = [&]() {
    if (error) {
      // Only a short text is named again, so that the message fits beside the window (which
      // empties for the next try).
      const std::wstring named = typed.size() <= kNamedChars ? L": \"" + typed + L"\"" : L"";
      *error = CString((L"Not understood" + named + L". Type ").c_str()) + KeyInWhat(kinds);
    }
    return FALSE;
  };
  // The @ may follow leading blanks. It is honoured only when a 2D point is asked for.
  if (const size_t at = typed.find_first_not_of(L" \t"); at != std::wstring::npos && typed[at] == L'@') {
    KeyInValue v;
    if (!(kinds & CCommand::kKeyInP2D) || !KeyInOffset(typed.substr(at + 1), v.p)) return refuse();
    v.kind = CCommand::kKeyInP2D;
    v.relative = true;
    value = v;
    return TRUE;
  }
  const std::vector<std::wstring> parts = KeyInParts(typed);
  if (parts.empty()) return refuse();

  // v is filled locally, so the caller's value stays untouched on any refusal.
  KeyInValue v;
  // Words are tried before numbers, and only when there is a single part.
  if (parts.size() == 1 && (kinds & CCommand::kKeyInBool)) {
    const std::wstring word = KeyInLower(parts[0]);
    if (word == L"y" || word == L"yes" || word == L"true" || word == L"n" || word == L"no" ||
        word == L"false") {
      v.kind = CCommand::kKeyInBool;
      v.b = word[0] == L'y' || word[0] == L't';
      value = v;
      return TRUE;
    }
  }
  if (parts.size() > 3) return refuse();
  for (size_t k = 0; k < parts.size(); ++k)
    if (!KeyInNumber(parts[k], v.p[k])) return refuse();

  switch (parts.size()) {
    case 1: {
      const double d = v.p[0];
      // A whole number in int range, such as "7", becomes kKeyInInt if Int is asked for. "2.5"
      // with only Int asked for is refused; with Double asked for, it stays in p[0].
      const bool whole = d == std::floor(d) && d >= INT_MIN && d <= INT_MAX;
      if ((kinds & CCommand::kKeyInInt) && whole) {
        v.kind = CCommand::kKeyInInt;
        v.i = static_cast<int>(d);
      } else if (kinds & CCommand::kKeyInDouble) {
        v.kind = CCommand::kKeyInDouble;
      } else {
        return refuse();
      }
      break;
    }
    case 2:
      if (!(kinds & CCommand::kKeyInP2D)) return refuse();
      v.kind = CCommand::kKeyInP2D;
      break;
    // This case means three parts, since more than three were refused earlier.
    default:
      if (!(kinds & CCommand::kKeyInP3D)) return refuse();
      v.kind = CCommand::kKeyInP3D;
      break;
  }
  value = v;
  return TRUE;
}

// ---- the key-in edit ----

IMPLEMENT_DYNAMIC(CKeyInEdit, CEdit)

BEGIN_MESSAGE_MAP(CKeyInEdit, CEdit)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BOOL CKeyInEdit::TakeKey(UINT key) {
  COrdvale* hub = gGetOrdvale();
  // Without a hub, or for any other key, FALSE lets the key go on as usual.
  if (!hub || (key != VK_RETURN && key != VK_ESCAPE)) return FALSE;
  if (key == VK_RETURN) {
    CString text;
    GetWindowText(text);
    hub->KeyIn(text);
  } else {
    hub->KeyInEscape();
  }
  return TRUE;
}

BOOL CKeyInEdit::PreTranslateMessage(MSG* pMsg) {
  // Returning TRUE ends the message's processing, so it is neither translated nor dispatched.
  if (pMsg && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && TakeKey(UINT(pMsg->wParam)))
    return TRUE;
  return CEdit::PreTranslateMessage(pMsg);
}

// Enter or Esc that reach the edit's own handler without passing PreTranslateMessage are taken
// here too.
void CKeyInEdit::OnKeyDown(UINT key, UINT, UINT) { TakeKey(key); }
