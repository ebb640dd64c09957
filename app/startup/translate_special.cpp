/*
 * Shows one of two prepared objects by the stored language; none stored counts as not Russian.
 */
#include "app/startup/translate_special.h"

#include "app/prefs/prefs_service.h"

namespace app {

void TranslateSpecial::Start() {
  const bool russian = PrefsService::GetLanguage() == "ru";
  if (formatedRu) formatedRu->SetActive(russian);
  if (formatedEn) formatedEn->SetActive(!russian);
}

}  // namespace app
