/*
 * The least that showing a page in a window costs: a bare GTK window of the given size with one WebKit web view that
 * loads the page, and no more. Without a GPU it draws as the launcher does, on the CPU, with the same settings. The
 * page sends a moment, once it has painted what it shows, to the handler "painted"; the program prints that moment
 * and ends. It ends with a failure if the page could not be loaded.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static void painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer unused) {
  (void)manager;
  (void)unused;
  JSCValue *moment = webkit_javascript_result_get_js_value(result);
  printf("%.3f\n", jsc_value_to_double(moment));
  fflush(stdout);
  exit(0);
}

static gboolean failed(WebKitWebView *view, WebKitLoadEvent event, gchar *uri, GError *error, gpointer unused) {
  (void)view;
  (void)event;
  (void)unused;
  fprintf(stderr, "Cannot load %s: %s\n", uri, error->message);
  exit(1);
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "Usage: bare-view <width> <height> <address>\n");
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
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
  g_signal_connect(view, "load-failed", G_CALLBACK(failed), NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[3]);
  gtk_widget_show_all(window);
  gtk_main();
  return 1;
}
