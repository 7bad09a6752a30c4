import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    projects: [{ test: { name: "page", include: ["apps/desktop/ui/src/**/*.test.{ts,tsx}"], environment: "jsdom" } }],
  },
});
