/*
 * Holds the avatar's rules apart from its drawing: the size a photo is reduced to, the initial for
 * the monogram, the outline's width and the choice of content. That choice runs the name through
 * avatarInitial(), so a monogram is picked only when there is something to draw.
 */
#include "app/screens/profile_photo_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/text.h"

namespace tirn::screens {

std::optional<AvatarSize> avatarTargetSize(double width, double height) {
  // The negated form also turns NaN away.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  // The cap at 1.0 keeps small photos from being enlarged; one twice as wide as kAvatarMaxSide,
  // and no taller than wide, gets 0.5.
  double scale = std::min(kAvatarMaxSide / std::max(width, height), 1.0);
  // A very long, thin photo could shrink to a side of 0.2, which is raised to 1 so that the result
  // still has an area.
  return AvatarSize{std::max(width * scale, 1.0), std::max(height * scale, 1.0)};
}

std::string avatarInitial(std::string_view displayName) {
  std::string trimmed = platform::trimWhitespaceAndNewlines(displayName);
  if (trimmed.empty()) return {};
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), trimmed.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> graphemes(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t end = text.length();
  if (U_SUCCESS(status) && graphemes) {
    // Breaking by grapheme keeps an "e" and a combining accent after it together as one initial.
    graphemes->setText(text);
    graphemes->first();
    int32_t next = graphemes->next();
    if (next != icu::BreakIterator::DONE) end = next;
  } else {
    // Without break data, one code point is the nearest whole character.
    end = text.moveIndex32(0, 1);
  }
  icu::UnicodeString first(text, 0, end);
  // The root locale gives the same initial under every user language; Turkish rules would turn "i"
  // into a dotted capital. The result can be longer than its source, as "ß" becomes "SS".
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  return out;
}

// The floor of 1.6 holds up to size 32; at 20, five percent would be only 1.
double avatarOutlineWidth(double size) { return std::max(size * 0.05, 1.6); }

AvatarContent avatarContent(bool hasPhoto, std::string_view displayName) {
  if (hasPhoto) return AvatarContent::kPhoto;
  // A name made only of whitespace trims to nothing and so gets the provider's mark.
  return avatarInitial(displayName).empty() ? AvatarContent::kProviderMark : AvatarContent::kMonogram;
}

}  // namespace tirn::screens
