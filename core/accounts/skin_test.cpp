/*
 * Tries the checks on texture addresses, skin images and file names at their limits, and the list
 * of recent skins over a long run of changes.
 */
#include "accounts/skin.h"

#include "accounts/wardrobe.h"
#include "support/support.h"

namespace velmor {
namespace {

using test::outcome;

std::string png_of(char width, char height, std::size_t size = 100) {
  using namespace std::string_literals;
  // The `s` suffix keeps the zero bytes, at which a plain literal would end. Width and height are
  // four bytes each, highest first, so one char after three zeros is enough for sizes up to 127.
  auto bytes = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0"s + width + "\0\0\0"s + height;
  // Pads with zeros or cuts. At 20 bytes the width is still whole, but the height, which starts at
  // byte 20, is gone.
  bytes.resize(size);
  return bytes;
}

TEST(TextureUrl, IsOnlyADigestOnTheTextureHost) {
  EXPECT_EQ(parse_texture_url("http://textures.minecraft.net/texture/0aF"),
            "https://textures.minecraft.net/texture/0aF");

  // In the second address the texture host is only a user name; the host is what follows the @.
  const std::vector<std::string> refused{
      "https://textures.minecraft.net.evil.test/texture/ab",
      "https://textures.minecraft.net@evil.test/texture/ab",
      "https://user@textures.minecraft.net/texture/ab",
      "https://textures.minecraft.net:8443/texture/ab",
      "ftp://textures.minecraft.net/texture/ab",
      "https://textures.minecraft.net/texture/ab?x=1",
      "https://textures.minecraft.net/texture/ab#x",
      "https://textures.minecraft.net/texture/",
      "https://textures.minecraft.net/texture/ab/cd",
      "https://textures.minecraft.net/other/ab",
      "https://textures.minecraft.net/texture/" + std::string(65, 'a'),
  };
  for (const auto& url : refused) EXPECT_EQ(parse_texture_url(url), std::nullopt) << url;
}

TEST(SkinPng, HasOneOfTwoSizesAndTheLegacyOneHasClassicArms) {
  // A file of exactly the greatest size is still accepted; one byte more is refused below.
  EXPECT_EQ(outcome(validate_skin_png(png_of(64, 64, max_skin_png_size), SkinModel::slim)), "ok");
  EXPECT_EQ(outcome(validate_skin_png(png_of(64, 32), SkinModel::classic)), "ok");
  EXPECT_EQ(outcome(validate_skin_png(png_of(64, 32), SkinModel::slim)),
            "Legacy 64 × 32 skins require the Classic model");

  for (const auto& png : {png_of(64, 48),
                          png_of(32, 32),
                          png_of(64, 64, 20),
                          png_of(64, 64, max_skin_png_size + 1),
                          "GIF" + png_of(64, 64).substr(3)}) {
    EXPECT_EQ(outcome(validate_skin_png(png, SkinModel::classic)), "Choose a 64 × 64 or 64 × 32 Minecraft skin PNG");
  }
}

TEST(SkinFileName, IsValidOnEverySystem) {
  EXPECT_EQ(suggest_skin_file_name(" Ünï: who? "), "Ünï_ who_.png");
  // The slash, the backslash, the tab and U+0085, a control character beyond ASCII, each become an
  // underscore, and the leading dots are dropped.
  EXPECT_EQ(suggest_skin_file_name("../a\\b\t\u0085"), "_a_b__.png");
  EXPECT_EQ(suggest_skin_file_name(". . ."), "skin.png");
  // 65 characters are cut to 64, which keeps one é whole although the stem is then 65 bytes long.
  EXPECT_EQ(suggest_skin_file_name(std::string(63, 'a') + "éé"), std::string(63, 'a') + "é.png");
}

TEST(RecentSkins, AreTheLastElevenWithoutRepeatsOrTheWornOne) {
  const auto skin = [](int number) { return SkinView{std::to_string(number)}; };
  std::vector<SkinView> recent;
  // Ends with skin 20 worn and 19 down to 9 in the list.
  for (int number = 0; number < 20; ++number) note_replaced_skin(recent, skin(number), skin(number + 1));
  ASSERT_EQ(recent.size(), 11);

  // Skin 18 is worn again and leaves the list while 20 enters at its head. The next call replaces
  // a skin with itself and changes nothing.
  note_replaced_skin(recent, skin(20), skin(18));
  note_replaced_skin(recent, skin(18), skin(18));
  recent.resize(3);
  EXPECT_EQ(recent, (std::vector{skin(20), skin(19), skin(17)}));
}

}  // namespace
}  // namespace velmor
