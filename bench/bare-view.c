/*
 * The least that showing a page in a window costs: a bare GTK window of the given size with one WebKit web view that
 * loads the page, and no more. Without a GPU it draws as the launcher does, on the CPU, with the same settings. The
 * page sends a moment, once it has painted what it shows, to the handler "painted"; the program prints that moment
 * and ends. It ends with a failure if the page could not be loaded.
 * With --automation it runs as the launcher does under a driver: its view may be automated, and is given to the
 * driver's session, and the program prints the moment but runs on until SIGTERM, which ends it well.
 */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static gboolean automated;
static GtkWidget *view;

static void painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer unused) {
  (void)manager;
  (void)unused;
  JSCValue *moment = webkit_javascript_result_get_js_value(result);
  printf("%.3f\n", jsc_value_to_double(moment));
  fflush(stdout);
  if (!automated) exit(0);
}

static WebKitWebView *view_for_session(WebKitAutomationSession *session, gpointer unused) {
  (void)session;
  (void)unused;
  return WEBKIT_WEB_VIEW(view);
}

static void automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer unused) {
  (void)context;
  (void)unused;
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_session), NULL);
}

static gboolean terminated(gpointer unused) {
  (void)unused;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

static gboolean failed(WebKitWebView *view, WebKitLoadEvent event, gchar *uri, GError *error, gpointer unused) {
  (void)view;
  (void)event;
  (void)unused;
  fprintf(stderr, "Cannot load %s: %s\n", uri, error->message);
  exit(1);
}

int main(int argc, char **argv) {
  automated = argc > 1 && strcmp(argv[1], "--automation") == 0;
  if (automated) argc--, argv++;
  if (argc != 4) {
    fprintf(stderr, "Usage: bare-view [--automation] <width> <height> <address>\n");
    return 2;
  }
  if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", FALSE);
  }
  gtk_init(&argc, &argv);

  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::painted", G_CALLBACK(painted), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "painted");
  WebKitWebContext *context = webkit_web_context_get_default();
  if (automated) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), NULL);
    g_unix_signal_add(SIGTERM, terminated, NULL);
  }
  view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                                 "is-controlled-by-automation", automated, NULL));
  g_signal_connect(view, "load-failed", G_CALLBACK(failed), NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[3]);
  gtk_widget_show_all(window);
  gtk_main();
  return automated ? 0 : 1;
}
