import { useRouter, useSearch } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";

/** WebKit throws after 100 history changes in ten seconds, which a held key would reach. */
const ADDRESS_DELAY_MS = 120;

/** The search text of the library. It lives in the address, which follows the field a moment later. */
export function useLibraryQuery(): [string, (text: string) => void] {
  const router = useRouter();
  const inAddress = useSearch({ strict: false, select: ({ q }) => q ?? "" });
  const [typed, setTyped] = useState<string>();
  const timer = useRef<number>(undefined);

  useEffect(() => {
    const cancel = () => clearTimeout(timer.current);
    const stopListening = router.subscribe("onBeforeNavigate", ({ pathChanged }) => pathChanged && cancel());
    return () => {
      stopListening();
      cancel();
    };
  }, [router]);

  function setQuery(text: string) {
    setTyped(text);
    clearTimeout(timer.current);
    timer.current = window.setTimeout(async () => {
      await router.navigate({ to: "/", search: { q: text || undefined }, replace: true, resetScroll: false });
      setTyped((latest) => (latest === text ? undefined : latest));
    }, ADDRESS_DELAY_MS);
  }

  return [typed ?? inAddress, setQuery];
}
