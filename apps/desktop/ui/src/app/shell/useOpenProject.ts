import { useLocation, useRouter, useSearch } from "@tanstack/react-router";

/** The project that Discover shows in place of its results, if any, and the way back to those. */
export function useOpenProject() {
  const router = useRouter();
  const project = useSearch({ strict: false, select: (search) => search.project });
  const { inDiscover, listedTitle } = useLocation({
    select: ({ pathname, state }) => ({
      inDiscover: pathname.endsWith("/discover"),
      listedTitle: state.discoverProjectTitle,
    }),
  });
  if (!inDiscover || !project) return undefined;

  return {
    title: listedTitle ?? "Project details",
    backToResults() {
      if (listedTitle && router.history.canGoBack()) return router.history.back();
      void router.navigate({
        to: ".",
        search: { ...router.state.location.search, project: undefined },
        replace: true,
        resetScroll: false,
      });
    },
  };
}
