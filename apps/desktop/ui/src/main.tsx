// The entry of every window: a log window when the address names an instance, otherwise the launcher itself.
import { lazy, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App, startApp } from "./app/App";
import { applyStoredTheme } from "./app/theme";
import { installShellGestures } from "./bridge";

const LogWindow = lazy(async () => ({ default: (await import("./app/LogWindow")).LogWindow }));

installShellGestures();
applyStoredTheme();

const logInstance = new URLSearchParams(location.search).get("logInstance");

createRoot(document.getElementById("root")!).render(
  <StrictMode>{logInstance ? <LogWindow instanceId={logInstance} /> : <App started={startApp()} />}</StrictMode>,
);
