// The root of the main window.
import { RouterProvider } from "@tanstack/react-router";
import { useState } from "react";
import { TooltipProvider } from "../components/Tooltip";
import { LeftLogViewKeeper } from "../features/logs/useLogView";
import { LauncherProvider, type Launcher } from "../stores";
import { createLauncherStore } from "../stores/launcher";
import type { Stop, Store } from "../stores/store";
import { useKeyboardNavigation } from "./keyboardNavigation";
import { createAppRouter } from "./router";
import { ToastHost } from "./ToastHost";

interface Started {
  router: ReturnType<typeof createAppRouter>;
  launcher: Store<Launcher>;
  /** The window never calls it, as it talks to the program as long as it is open. */
  stop: Stop;
}

/**
 * Asks the program for the library and settles the route while the rest of the script is still to run, so that the
 * first render already has what the start-up screen waits for, rather than a frame without it.
 */
export function startApp(): Started {
  const router = createAppRouter();
  void router.load();
  const launcher = createLauncherStore();
  return { router, launcher, stop: launcher.start() };
}

/** Without `started`, the window starts its own once it is shown. */
export function App({ started }: { started?: Started }) {
  const [router] = useState(() => started?.router ?? createAppRouter());
  useKeyboardNavigation();
  return (
    <TooltipProvider>
      <LauncherProvider started={started?.launcher}>
        <LeftLogViewKeeper>
          <RouterProvider router={router} />
        </LeftLogViewKeeper>
        <ToastHost />
      </LauncherProvider>
    </TooltipProvider>
  );
}
