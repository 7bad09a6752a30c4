/*
 * Runs the scheme against a real launcher in a sandbox, with pictures made by ImageMagick. The
 * cases cover what is served, what is refused and with which text, pictures that claim too many
 * pixels, and the order and number of requests worked on together.
 */
#include "shell/screenshot_scheme.h"

#include <filesystem>
#include <future>

#include "base/encoding.h"
#include "launcher/instances.h"
#include "os/process.h"
#include "support/support.h"

namespace velmor {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Pair;

// The members build on one another in the order they are declared. The scheme comes last and so is
// destroyed first, before the pool and the launcher that it refers to.
class ScreenshotScheme : public testing::Test {
 protected:
  ScreenshotScheme() { std::filesystem::create_directories(folder); }

  /// Runs one of ImageMagick's programs in the screenshots folder.
  std::string magick(const std::string& program, std::vector<std::string> arguments) {
    const auto finished = test::must(os::run({"/usr/bin/" + program, std::move(arguments), folder}, 60s));
    EXPECT_EQ(finished.exit_code, 0) << finished.errors;
    return finished.output;
  }

  std::string path_of(std::string_view name) { return fmt::format("/{}/{}", instance.id, to_base64_url(name)); }

  // The scheme answers through a callback. A packaged task around the identity function serves as
  // that callback and makes the response available as a future.
  std::future<host::SchemeResponse> ask(std::string path, std::string query = {}) {
    std::packaged_task<host::SchemeResponse(host::SchemeResponse)> respond(std::identity{});
    auto response = respond.get_future();
    scheme.serve({path, query}, std::move(respond));
    return response;
  }

  test::Sandbox sandbox;
  std::shared_ptr<Launcher> launcher = test::must(open_launcher(sandbox / "data"));
  Instance instance = test::must(create_instance(*launcher, "Shots", "1.21.1"));
  Path folder = instance.directory / "screenshots";
  BlockingPool pool;
  host::Scheme scheme = screenshot_scheme(*launcher, pool);
};

TEST_F(ScreenshotScheme, ServesEachFormatAsAPreviewOfItsShapeAndInFull) {
  // Previews fit into 480 × 320 and keep their shape. 100 × 50 grows by 4.8 to 480 × 240, 2000 ×
  // 2000 is bound by the height, and 2000 × 1 would be 0.24 high but keeps one pixel.
  const struct {
    std::string name, size, preview, type;
  } cases[] = {
      {"small.PNG", "100x50", "JPEG 480x240", "image/png"},
      {"square.jpeg", "2000x2000", "JPEG 320x320", "image/jpeg"},
      {"at 12:30.webp", "640x360", "JPEG 480x270", "image/webp"},
      {"thread.png", "2000x1", "JPEG 480x1", "image/png"},
  };
  for (const auto& [name, size, expected, type] : cases) {
    magick("convert", {"-size", size, "xc:#33669980", "./" + name});
    const auto preview = ask(path_of(name), "v=1").get();
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_EQ(preview.content_type, "image/jpeg");
    EXPECT_EQ(magick("identify", {"-format", "%m %wx%h", test::put_file(sandbox / "preview", preview.body)}), expected);

    const auto full = ask(path_of(name), "v=1&view=full").get();
    EXPECT_EQ(full.content_type, type);
    // The full view must be the file byte for byte, not a picture encoded again.
    EXPECT_EQ(full.body, test::file_text(folder / name));
  }
}

TEST_F(ScreenshotScheme, RefusesWhateverIsNoScreenshotOfTheInstance) {
  // This lies in the instance's folder, one level above the screenshots, as the target for the
  // "../" name and for the link.
  magick("convert", {"-size", "8x8", "xc:red", "../secret.png"});
  // The "jpeg:" prefix writes JPEG data under a PNG name. The preview then fails in decoding, the
  // full view in the comparison of formats.
  magick("convert", {"-size", "8x8", "xc:red", "jpeg:disguised.png"});
  std::filesystem::create_symlink(instance.directory / "secret.png", folder / "link.png");
  std::filesystem::create_directory(folder / "folder.png");

  // Each text belongs to a different check, so a case that is refused for the wrong reason fails
  // too. The last one has a well-formed key and fails only for its random instance id.
  const std::array<std::string, 3> cases[] = {
      {path_of("../secret.png"), "", "Invalid screenshot name"},
      {path_of("link.png"), "", "Symlinks are not allowed"},
      {path_of("folder.png"), "", "Expected a screenshot file"},
      {path_of("shot.bmp"), "", "Unsupported screenshot format"},
      {path_of("disguised.png"), "", "PNG"},
      {path_of("disguised.png"), "view=full", "Invalid screenshot"},
      {path_of("disguised.png") + "/x", "", "Invalid screenshot path"},
      {fmt::format("/{}/YS5wbmc=", instance.id), "", "Screenshot key is not unpadded URL-safe base64"},
      {fmt::format("/{}/YS5w+mc", instance.id), "", "Screenshot key is not unpadded URL-safe base64"},
      {fmt::format("/{}/{}", instance.id, to_base64_url("\xff.png")), "", "Screenshot name is not valid UTF-8"},
      {fmt::format("/{}", instance.id), "", "Missing filename"},
      {fmt::format("/{}/YS5wbmc", Uuid::random()), "", "Unknown instance"},
  };
  for (const auto& [path, query, text] : cases) {
    const auto response = ask(path, query).get();
    EXPECT_EQ(response.status, 404);
    EXPECT_THAT(response.body, HasSubstr(text));
    EXPECT_THAT(response.headers, Contains(Pair("Cache-Control", "no-store")));
  }
}

// The files are tiny, so only their headers can give the size away. Even at three bytes a pixel
// the claimed picture needs 768,000,000 bytes, more than the preview's limit of 536,870,912.
TEST_F(ScreenshotScheme, RefusesADecompressionBombOfAnyFormatByItsHeader) {
  // Each claims 16,000 × 16,000 pixels.
  const std::pair<std::string, std::string> bombs[] = {
      {"bomb.png", "iVBORw0KGgoAAAANSUhEUgAAPoAAAD6ACAYAAABBft/eAAAACUlEQVR4nGMAAAABAAFe/335"},
      {"bomb.jpg", "/9j/wAALCD6APoABAREA/9oACAEBAAA/AAAA/9k="},
      {"bomb.webp", "UklGRiAAAABXRUJQVlA4TBQAAAAvf/6fD4iICAAAAAAAAAAAAAAAAA=="},
  };
  for (const auto& [name, bytes] : bombs) {
    test::put_file(folder / name, from_base64(bytes).value());
    EXPECT_EQ(ask(path_of(name)).get().body, "The picture is too large") << name;
  }
}

TEST_F(ScreenshotScheme, WorksOnTwoRequestsAtATimeInTheirOrder) {
  // These two requests hold both places until they are released. The path "/" has no valid id, so
  // it is answered without reading a picture.
  std::promise<void> entered[2], released[2];
  for (int place : {0, 1}) {
    scheme.serve({"/"}, [&, place](host::SchemeResponse) {
      entered[place].set_value();
      released[place].get_future().wait();
    });
  }
  // No lock is needed: while one place stays held, the callbacks that append here run one after
  // another on the other.
  std::vector<int> answered;
  for (int number = 0; number < 2000; ++number) {
    scheme.serve({"/"}, [&, number](host::SchemeResponse) { answered.push_back(number); });
  }
  // Once both have entered, both places are taken and none of the 2000 may have been answered.
  for (auto& place : entered) place.get_future().wait();
  EXPECT_TRUE(answered.empty());

  released[0].set_value();
  // This request is queued last, so its answer shows that the 2000 before it are done.
  ask("/").wait();
  EXPECT_EQ(answered.size(), 2000);
  EXPECT_TRUE(std::ranges::is_sorted(answered));
  released[1].set_value();
  // The callbacks refer to locals of this test, so it must not return before they have finished.
  pool.wait_until_idle();
}

}  // namespace
}  // namespace velmor
