import { lazyDialog } from "../../components/lazyDialog";

export const LazySettingsDialog = lazyDialog(async () => (await import("./SettingsDialog")).SettingsDialog);
