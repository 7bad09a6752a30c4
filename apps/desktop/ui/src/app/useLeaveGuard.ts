import { useBlocker, type ShouldBlockFn } from "@tanstack/react-router";

const changesScreen: ShouldBlockFn = ({ current, next }) => current.pathname !== next.pathname;

/** While there are unsaved edits, holds a move to another screen and has the window ask before it closes. */
export function useLeaveGuard(dirty: boolean) {
  return useBlocker({ shouldBlockFn: changesScreen, disabled: !dirty, withResolver: true });
}
