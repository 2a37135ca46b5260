/*
 * Draws one planet's attributes as labelled rows inside the caller's box and edits them on the
 * PlanetRecord in memory. EditPlanetAttributes draws every row again after each key, so a toggle,
 * a number or an owner change shows at once. Line pads each value so that a shorter value covers
 * the longer one it replaces. Number fields open at the value column on the row of their own line.
 * OwnershipDialog opens a small box of its own for the owner. Fit16 caps numbers typed for 16-bit
 * fields.
 */
#include "config/planet_attributes.hpp"

#include <string>

#include "console/chooser.hpp"
#include "console/input_field.hpp"
#include "console/pop_box.hpp"
#include "console/screen_writer.hpp"
#include "console/text_helpers.hpp"

namespace vosk {
namespace {

constexpr std::string_view kKeys = "IPAOFTMNGD1U2L3HQ";
constexpr int kLabelColumn = 6;
constexpr int kFirstRow = 5;
// Each label shows 26 characters from column 6 and ends at column 31, so values and number fields
// start at 32.
constexpr int kValueColumn = 32;
constexpr int kFieldBackground = 1, kFieldForeground = 15;
// The widest value a line shows: a 32-bit number with its commas.  Shorter
// values are padded with blanks so nothing of a longer old value is left.
constexpr int kValueWidth = 13;

// Positive numbers are players and -1 is Maraken; 0 and any other negative show as The Alliance.
std::string OwnerText(int16_t owner) {
  if (owner >= 1) return "`0Player `%" + LongToStr(owner);
  if (owner == -1) return "`bMaraken";
  return "`!The Alliance";
}

void Line(Console& con, int row, std::string_view label, std::string_view value) {
  std::string text(label);
  text += value;
  // Only shown characters count toward the padding: "`%1,234" shows 5, so 8 blanks follow it.
  const int visible = static_cast<int>(StripCodes(value).size());
  if (visible < kValueWidth) text.append(static_cast<size_t>(kValueWidth - visible), ' ');
  con.screen.GotoXY(kLabelColumn, row);
  ColorWrite(con, text);
}

void Draw(Console& con, const PlanetRecord& p) {
  using namespace planet;
  int row = kFirstRow;
  Line(con, row++, "`r1`0[`%I`0] Intergalactic Bank? : ", YesNoText(p.Get(HasBank)));
  Line(con, row++, "`r1`0[`%P`0] Population On Planet: ", LongToStr(p.Get(Population)));
  Line(con, row++, "`r1`0[`%A`0] Army On Planet      : ", LongToStr(p.Get(Army)));
  Line(con, row++, "`r1`0[`%O`0]wner of Planet       : ", OwnerText(p.Get(Owner)) + "      ");
  Line(con, row++, "`r1`0[`%F`0]orbid Eden Warp?     : ", YesNoText(p.Get(ForbidEdenWarp)));
  Line(con, row++, "`r1`0[`%T`0]he Alliance Base     : ", YesNoText(p.Get(AllianceBase)));
  Line(con, row++, "`r1`0[`%M`0]arken Base           : ", YesNoText(p.Get(MarakenBase)));
  Line(con, row++, "`r1`0[`%N`0]umber of Trades Today: ", FormatThousands(p.Get(TradesToday)));
  Line(con, row++, "`r1`0[`%G`0]ross Income Today    : ", FormatThousands(p.Get(GrossIncomeToday)));
  Line(con, row++, "`r1`0[`%D`0]reamor Temple        : ", YesNoText(p.Get(DreamorTemple)));
  Line(con, row++, "`r1`0[`%1`0] Gossip Wall Enabled : ", YesNoText(p.Get(GossipWall)));
  Line(con, row++, "`r1`0[`%U`0]topia Defense?       : ", YesNoText(p.Get(UtopiaDefense)));
  Line(con, row++, "`r1`0[`%2`0] Utopian Power Units : ", FormatThousands(p.Get(UtopianPowerUnits)));
  Line(con, row++, "`r1`0[`%L`0]evel of Utopian Fire : ", FormatThousands(p.Get(UtopianFireLevel)));
  Line(con, row++, "`r1`0[`%3`0] Is planet deleted?  : ", YesNoText(p.Get(Deleted)));
  // The label ends in a colour code, and the value follows "Trader is " directly.
  Line(con, row++, "`r1`0[`%H`0] Trader is `%", p.Get(TraderIsFemale) ? "`#Female" : "`2Male");
  con.screen.GotoXY(kLabelColumn, row);
  ColorWrite(con, "`r1`0[`%Q`0] Quit");
}

int32_t Number(Console& con, int row, int digits, int32_t value) {
  return InputNumber(con, kValueColumn, row, digits, kFieldBackground, kFieldForeground, value);
}

// Stores the negation of the value, so any nonzero flag becomes false and zero becomes true.
template <class F>
void Toggle(PlanetRecord& p, F field) {
  p.Set(field, !p.Get(field));
}

void OwnershipDialog(Console& con, PlanetRecord& p) {
  using namespace planet;
  OpenBox(con, 10, 10, 6, 35, kBoxForeground, kBoxBackground, "Ownership Of Planet");
  con.screen.GotoXY(12, 12);
  ColorWrite(con, "`r1`0[`%1`0] Owned by Player # `%" + LongToStr(p.Get(Owner)));
  con.screen.GotoXY(12, 13);
  ColorWrite(con, "`r1`0[`%2`0] Owned by Alliance");
  con.screen.GotoXY(12, 14);
  ColorWrite(con, "`r1`0[`%3`0] Owned by Maraken");
  con.screen.GotoXY(12, 15);
  ColorWrite(con, "`r1`0[`%Q`0] Quit");
  // The chooser's rows 12 to 15 line up with the four options drawn above, in the order of "123Q".
  switch (ChooseHotkey(con, "123Q", 9, 12, 1)) {
    case '1':
      // "[1] Owned by Player # " takes columns 12 to 33, so the 10-digit field opens at 34. Fit16
      // caps the number, so 70000 becomes 32767.
      p.Set(Owner, Fit16(InputNumber(con, 34, 12, 10, kFieldBackground, kFieldForeground, p.Get(Owner))));
      break;
    case '2':
      // Alliance and Maraken ownership also clear OwnerDetail; a player number leaves it as it
      // was.
      p.Set(Owner, 0);
      p.Set(OwnerDetail, 0);
      break;
    case '3':
      p.Set(OwnerDetail, 0);
      p.Set(Owner, -1);
      break;
    default:
      break;
  }
  ChooseHotkey(con, "", 0, 0, 4);
  CloseBox(con);
}

}  // namespace

// ClampLong brings the value into range before the cast, so -40000 becomes -32768 instead of
// wrapping.
int16_t Fit16(int32_t value) { return static_cast<int16_t>(ClampLong(value, INT16_MIN, INT16_MAX)); }

void EditPlanetAttributes(Console& con, PlanetRecord& p) {
  using namespace planet;
  ChooseHotkey(con, "", 0, 0, 1);
  for (;;) {
    // Drawn again on every pass, so each change shows before the next key is read.
    Draw(con, p);
    const uint8_t key = ChooseHotkey(con, kKeys, 3, kFirstRow, 0);
    switch (key) {
      case 'I': Toggle(p, HasBank); break;
      case 'F': Toggle(p, ForbidEdenWarp); break;
      case 'T': Toggle(p, AllianceBase); break;
      case 'M': Toggle(p, MarakenBase); break;
      case 'D': Toggle(p, DreamorTemple); break;
      case '1': Toggle(p, GossipWall); break;
      case 'U': Toggle(p, UtopiaDefense); break;
      case '3': Toggle(p, Deleted); break;
      case 'H': Toggle(p, TraderIsFemale); break;
      case 'P': p.Set(Population, Number(con, 6, 10, p.Get(Population))); break;
      case 'A': p.Set(Army, Number(con, 7, 10, p.Get(Army))); break;
      case 'N': p.Set(TradesToday, Number(con, 12, 4, p.Get(TradesToday))); break;
      case 'G': p.Set(GrossIncomeToday, Number(con, 13, 10, p.Get(GrossIncomeToday))); break;
      // Six digits allow up to 999999, which Fit16 turns into 32767.
      case '2': p.Set(UtopianPowerUnits, Fit16(Number(con, 17, 6, p.Get(UtopianPowerUnits)))); break;
      case 'L': {
        // A typed level is brought into 0 to 100; a stored one left alone
        // is kept as it is.
        const int32_t level = InputNumber(con, kValueColumn, 18, 3, kFieldBackground, kFieldForeground,
                                          p.Get(UtopianFireLevel), [](int32_t v) { return ClampLong(v, 0, 100); });
        p.Set(UtopianFireLevel, static_cast<int16_t>(level));
        break;
      }
      case 'O': OwnershipDialog(con, p); break;
      case 'Q':
        // Turns off the background that each line's `r1 set before the caller closes its box.
        ColorWrite(con, "`r0");
        return;
      default: break;  // Escape
    }
  }
}

}  // namespace vosk
