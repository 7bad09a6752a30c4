// The root of the main window.
import { RouterProvider } from "@tanstack/react-router";
import { useState } from "react";
import { TooltipProvider } from "../components/Tooltip";
import { LauncherProvider } from "../stores";
import { useKeyboardNavigation } from "./keyboardNavigation";
import { createAppRouter } from "./router";
import { ToastHost } from "./ToastHost";

export function App() {
  const [router] = useState(createAppRouter);
  useKeyboardNavigation();
  return (
    <TooltipProvider>
      <LauncherProvider>
        <RouterProvider router={router} />
        <ToastHost />
      </LauncherProvider>
    </TooltipProvider>
  );
}
