import { useEffect, useState, type ComponentType } from "react";

/**
 * A dialog whose code is loaded when it first opens, to keep it out of the start-up. It stays mounted afterwards, so
 * that it can finish closing. Suspense is no help here: it holds back what has loaded for a third of a second.
 */
export function lazyDialog<Props extends { open: boolean }>(load: () => Promise<ComponentType<Props>>) {
  return function LazyDialog(props: Props) {
    const [Dialog, setDialog] = useState<ComponentType<Props>>();
    useEffect(() => {
      if (props.open) void load().then((loaded) => setDialog(() => loaded));
    }, [props.open]);
    return Dialog ? <Dialog {...props} /> : null;
  };
}
