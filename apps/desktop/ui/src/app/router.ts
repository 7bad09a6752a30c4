// The screens of the main window. Routes live in the address's fragment, so the page never asks for another document.
// Only the library is part of the first script; every other screen is loaded when it is first shown.
import {
  createHashHistory,
  createRootRoute,
  createRoute,
  createRouter,
  lazyRouteComponent,
  redirect,
} from "@tanstack/react-router";
import { LibraryPage } from "../features/library/LibraryPage";
import { NotFound } from "./NotFound";
import { discoverSearch, instanceSearch, librarySearch, screenshotSearch } from "./routeSearch";
import { AppShell } from "./shell/AppShell";

const shell = createRootRoute({ component: AppShell, notFoundComponent: NotFound });
const getParentRoute = () => shell;

const routeTree = shell.addChildren([
  createRoute({
    getParentRoute,
    path: "/",
    validateSearch: librarySearch,
    component: LibraryPage,
  }),
  createRoute({
    getParentRoute,
    path: "/instances/$instanceId",
    validateSearch: instanceSearch,
    component: lazyRouteComponent(() => import("../features/instance/InstanceRoute"), "InstanceRoute"),
  }),
  createRoute({
    getParentRoute,
    path: "/instances/$instanceId/discover",
    validateSearch: discoverSearch,
    component: lazyRouteComponent(() => import("../features/discover/DiscoverPage"), "DiscoverPage"),
  }),
  createRoute({
    getParentRoute,
    path: "/discover",
    validateSearch: discoverSearch,
    component: lazyRouteComponent(() => import("../features/discover/DiscoverPage"), "DiscoverPage"),
  }),
  createRoute({
    getParentRoute,
    path: "/activity",
    component: lazyRouteComponent(() => import("../features/activity/ActivityPage"), "ActivityPage"),
  }),
  createRoute({
    getParentRoute,
    path: "/skin",
    component: lazyRouteComponent(() => import("../features/wardrobe/WardrobePage"), "WardrobePage"),
  }),
  createRoute({
    getParentRoute,
    path: "/screenshots",
    validateSearch: screenshotSearch,
    component: lazyRouteComponent(() => import("../features/screenshots/ScreenshotsPage"), "ScreenshotsPage"),
  }),
  createRoute({
    getParentRoute,
    path: "/appearance",
    component: lazyRouteComponent(() => import("../features/appearance/AppearancePage"), "AppearancePage"),
  }),
  createRoute({
    getParentRoute,
    path: "/settings",
    component: LibraryPage,
  }),
  createRoute({
    getParentRoute,
    path: "/account",
    beforeLoad() {
      throw redirect({ to: "/settings", replace: true });
    },
  }),
]);

export function createAppRouter() {
  return createRouter({ routeTree, history: createHashHistory(), defaultPreload: false, notFoundMode: "root" });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }

  interface HistoryState {
    /** The title of the project that this entry opened from a list of Discover results. */
    discoverProjectTitle?: string;
  }
}
