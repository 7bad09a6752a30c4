// The listing of one content folder, loaded again whenever its mods change.
import { useCallback, useEffect, useRef, useState } from "react";
import { failureMessage, invokeCommand, type ContentKind, type ContentListing } from "../../bridge";
import { onPageEvent } from "../../lib/pageEvents";

export function useListing(id: string, kind: ContentKind, bundled: boolean | null, paused: () => boolean) {
  const [state, setState] = useState<{ key: string; listing?: ContentListing; error?: string }>();
  const newest = useRef(0);
  const key = `${kind}:${bundled}`;
  const load = useCallback(async () => {
    if (paused()) return;
    const request = ++newest.current;
    try {
      const listing = await invokeCommand("content_listing", { id, kind, bundled });
      if (request === newest.current) setState({ key, listing });
    } catch (failure) {
      if (request === newest.current) setState({ key, error: failureMessage(failure) });
    }
  }, [id, kind, bundled, key, paused]);
  useEffect(() => {
    void load();
    return onPageEvent("velmor-mods-changed", (changed) => changed === id && void load());
  }, [id, load]);
  const discard = () => newest.current++;
  const current = state?.key === key ? state : undefined;
  return {
    ...current,
    loading: !current,
    reload: load,
    discard,
    setListing: (listing: ContentListing) => setState({ key, listing }),
  };
}
