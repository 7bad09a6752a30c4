// The drawings behind `ActionIcon`, as SVG text. All are drawn on a 24-unit grid.
import arrowDown from "lucide-static/icons/arrow-down.svg?raw";
import arrowLeft from "lucide-static/icons/arrow-left.svg?raw";
import arrowRight from "lucide-static/icons/arrow-right.svg?raw";
import bookOpen from "lucide-static/icons/book-open.svg?raw";
import box from "lucide-static/icons/box.svg?raw";
import check from "lucide-static/icons/check.svg?raw";
import chevronDown from "lucide-static/icons/chevron-down.svg?raw";
import chevronLeft from "lucide-static/icons/chevron-left.svg?raw";
import chevronRight from "lucide-static/icons/chevron-right.svg?raw";
import circleDot from "lucide-static/icons/circle-dot.svg?raw";
import codeXml from "lucide-static/icons/code-xml.svg?raw";
import copy from "lucide-static/icons/copy.svg?raw";
import download from "lucide-static/icons/download.svg?raw";
import ellipsisVertical from "lucide-static/icons/ellipsis-vertical.svg?raw";
import externalLink from "lucide-static/icons/external-link.svg?raw";
import folder from "lucide-static/icons/folder.svg?raw";
import folderInput from "lucide-static/icons/folder-input.svg?raw";
import folderPlus from "lucide-static/icons/folder-plus.svg?raw";
import globe from "lucide-static/icons/globe.svg?raw";
import gripHorizontal from "lucide-static/icons/grip-horizontal.svg?raw";
import heart from "lucide-static/icons/heart.svg?raw";
import history from "lucide-static/icons/history.svg?raw";
import inbox from "lucide-static/icons/inbox.svg?raw";
import info from "lucide-static/icons/info.svg?raw";
import layoutGrid from "lucide-static/icons/layout-grid.svg?raw";
import link from "lucide-static/icons/link.svg?raw";
import lock from "lucide-static/icons/lock.svg?raw";
import pause from "lucide-static/icons/pause.svg?raw";
import pencil from "lucide-static/icons/pencil.svg?raw";
import play from "lucide-static/icons/play.svg?raw";
import plus from "lucide-static/icons/plus.svg?raw";
import rectangleVertical from "lucide-static/icons/rectangle-vertical.svg?raw";
import rotateCw from "lucide-static/icons/rotate-cw.svg?raw";
import rows3 from "lucide-static/icons/rows-3.svg?raw";
import scale from "lucide-static/icons/scale.svg?raw";
import search from "lucide-static/icons/search.svg?raw";
import server from "lucide-static/icons/server.svg?raw";
import settings from "lucide-static/icons/settings.svg?raw";
import share2 from "lucide-static/icons/share-2.svg?raw";
import shieldCheck from "lucide-static/icons/shield-check.svg?raw";
import squareTerminal from "lucide-static/icons/square-terminal.svg?raw";
import trash2 from "lucide-static/icons/trash-2.svg?raw";
import triangleAlert from "lucide-static/icons/triangle-alert.svg?raw";
import unlink from "lucide-static/icons/unlink.svg?raw";
import upload from "lucide-static/icons/upload.svg?raw";
import user from "lucide-static/icons/user.svg?raw";
import userRoundMinus from "lucide-static/icons/user-round-minus.svg?raw";
import users from "lucide-static/icons/users.svg?raw";
import x from "lucide-static/icons/x.svg?raw";
import discord from "simple-icons/icons/discord.svg?raw";
import kofi from "simple-icons/icons/kofi.svg?raw";
import patreon from "simple-icons/icons/patreon.svg?raw";

export const lineDrawings = {
  arrowDown,
  back: arrowLeft,
  book: bookOpen,
  cape: rectangleVertical,
  check,
  chevronDown,
  chevronLeft,
  chevronRight,
  close: x,
  code: codeXml,
  copy,
  cube: box,
  delete: trash2,
  download,
  edit: pencil,
  externalLink,
  folder,
  folderInput,
  folderPlus,
  forward: arrowRight,
  globe,
  grid: layoutGrid,
  grip: gripHorizontal,
  group: users,
  heart,
  history,
  inbox,
  info,
  issue: circleDot,
  license: scale,
  link,
  lock,
  more: ellipsisVertical,
  person: user,
  pause,
  play,
  plus,
  removeFriend: userRoundMinus,
  restart: rotateCw,
  rows: rows3,
  search,
  server,
  settings,
  share: share2,
  terminal: squareTerminal,
  unlink,
  upload,
  verify: shieldCheck,
  warning: triangleAlert,
};

/** Other people’s marks, which are filled shapes rather than strokes. */
export const brandDrawings = { discord, kofi, patreon };
