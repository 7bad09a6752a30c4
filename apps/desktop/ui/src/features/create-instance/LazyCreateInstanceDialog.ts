import { lazyDialog } from "../../components/lazyDialog";

export const LazyCreateInstanceDialog = lazyDialog(
  async () => (await import("./CreateInstanceDialog")).CreateInstanceDialog,
);
