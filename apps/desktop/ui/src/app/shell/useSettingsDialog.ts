import { useLocation, useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useState } from "react";

/** The settings dialog opens over any screen, and also has a route of its own that ends when it closes. */
export function useSettingsDialog() {
  const navigate = useNavigate();
  const onOwnRoute = useLocation({ select: ({ pathname }) => pathname === "/settings" });
  const [open, setOpen] = useState(false);
  useEffect(() => setOpen(onOwnRoute), [onOwnRoute]);

  return {
    open,
    show: useCallback(() => setOpen(true), []),
    onClose: () => setOpen(false),
    onClosed() {
      if (onOwnRoute) void navigate({ to: "/", ignoreBlocker: true });
    },
  };
}
