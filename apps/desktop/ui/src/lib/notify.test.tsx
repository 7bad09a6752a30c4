import { act, render, screen } from "@testing-library/react";
import { Toaster } from "sonner";
import { expect, onTestFinished, test, vi } from "vitest";
import { notify, notifyError } from "./notify";

test("a repeated toast pulses instead of stacking, unless it differs or has an action", async () => {
  const animate = vi.fn();
  Object.assign(Element.prototype, { animate, getAnimations: () => [] });
  vi.stubGlobal("matchMedia", () => ({ matches: false }));
  onTestFinished(render(<Toaster theme="dark" duration={Infinity} />).unmount);

  notifyError("Couldn’t save", "Disk full");
  await screen.findByText("Disk full", undefined, { timeout: 30_000 });
  const action = { label: "Undo", onClick: vi.fn() };
  act(() => {
    notifyError("Couldn’t save", "Disk full");
    notify("Removed", { action });
    notify("Removed", { action });
    notifyError("Couldn’t save", "Read-only");
  });
  await screen.findByText("Read-only", undefined, { timeout: 30_000 });

  expect(screen.getAllByText("Disk full")).toHaveLength(1);
  expect(screen.getAllByText("Removed")).toHaveLength(2);
  expect(animate).toHaveBeenCalledOnce();
});
