/** The commands that the window host answers itself. A log window may only listen and unlisten. */
import type { Command } from "./command";

export type WindowEdge =
  "north" | "north-east" | "east" | "south-east" | "south" | "south-west" | "west" | "north-west";

export interface FileDialogOptions {
  title?: string;
  directory?: boolean;
  filters?: { name: string; extensions: string[] }[];
}

/** What the desktop around the launcher offers, of what the launcher would use. */
export interface DesktopSupport {
  /** Sign-ins can be remembered across restarts. */
  keyring: boolean;
  /** The window can give way to a tray icon while a game runs. */
  tray: boolean;
}

export interface BuiltInCommands {
  "plugin:event|listen": Command<{ event: string }>;
  "plugin:event|unlisten": Command<{ event: string }>;
  "plugin:window|minimize": Command<void>;
  "plugin:window|toggle_maximize": Command<void>;
  "plugin:window|close": Command<void>;
  "plugin:window|is_maximized": Command<void, boolean>;
  "plugin:window|start_dragging": Command<void>;
  "plugin:window|start_resize_dragging": Command<{ edge: WindowEdge }>;
  "plugin:app|version": Command<void, string>;
  "plugin:opener|open_url": Command<{ url: string }>;
  "plugin:dialog|open": Command<FileDialogOptions & { multiple?: boolean }, string | string[] | null>;
  desktop_support: Command<void, DesktopSupport>;
}
