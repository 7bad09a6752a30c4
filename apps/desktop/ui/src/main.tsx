import { applyStoredTheme } from "./app/theme";
import { installShellGestures } from "./bridge";

installShellGestures();
applyStoredTheme();
