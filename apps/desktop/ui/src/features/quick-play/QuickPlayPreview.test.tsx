import { screen, within } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import { openApp, press } from "../../testing/app";
import { stubLayoutParts } from "../../testing/controls";

vi.mock("../../lib/pageMode", () => ({ isDesignPreview: () => true }));

beforeEach(stubLayoutParts);

test("the design preview shows sample places and explains instead of launching", async () => {
  const program = await openApp("/");
  const section = within(screen.getByRole("region", { name: "Quick Play" }));
  const cards = section.getAllByRole("article").map((card) => card.getAttribute("aria-label"));
  expect(cards.slice(0, 2)).toEqual(["Hearthside", "Skyward Isles Network"]);

  await press("Play Skyward Isles Network");
  const dialog = screen.getByRole("dialog", { name: "Design preview" });
  expect(dialog.textContent).toContain(
    "These Quick Play entries are design samples. Create an instance in the desktop app to play.",
  );
  expect(program.calls("prepare")).toEqual([]);
});
