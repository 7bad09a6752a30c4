import { defineConfig } from "vitest/config";

// Deadlines only end a hang. They are far above any honest run, so that a loaded machine fails nothing.
const patient = { testTimeout: 300_000, hookTimeout: 120_000, expect: { poll: { timeout: 60_000 } } };

export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "page",
          include: ["apps/desktop/ui/src/**/*.test.{ts,tsx}"],
          environment: "jsdom",
          testTimeout: 60_000,
        },
      },
      { test: { name: "commands", include: ["tests/{commands,rig}/**/*.test.ts"], ...patient } },
      { test: { name: "soak", include: ["tests/soak/**/*.test.ts"], ...patient } },
      {
        test: {
          name: "journeys",
          include: ["tests/journeys/**/*.test.ts"],
          ...patient,
          // Each journey is a display and several browser processes drawing in software.
          maxWorkers: 3,
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
