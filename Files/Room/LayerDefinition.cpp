// The lists of a room's layer definitions.
#include "Files/Room/LayerDefinition.h"

#include "Platform/MemoryManager.h"

// Keeps two levels of linked lists: the layer definitions of a room and the elements of each
// definition. Append links a node at the tail, so both lists keep the order of adding. Clear
// empties a list and, when its disposal is 1, deletes the nodes too, a definition clearing its
// elements first.
void CLayerElementDefinitionList::Append(CLayerElementDefinition* element)
{
    element->m_pNext = nullptr;
    element->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = element;
    else
        m_pFirst = element;
    m_pLast = element;
    ++m_Count;
}

void CLayerElementDefinitionList::Clear()
{
    CLayerElementDefinition* element = m_pFirst;
    while (element != nullptr)
    {
        CLayerElementDefinition* next = element->m_pNext;
        if (m_Disposal == 1)
        {
            // The kind is tested first because the union holds a tile list for that kind alone;
            // its pointer array goes before the struct that names it.
            if (element->m_Kind == LAYER_KIND_TILES && element->m_pTiles != nullptr)
            {
                MemoryManager::Free(element->m_pTiles->m_ppTiles);
                delete element->m_pTiles;
            }
            delete element;
        }
        element = next;
    }
    m_pFirst = nullptr;
    m_pLast = nullptr;
    m_Count = 0;
}

void CLayerDefinitionList::Append(CLayerDefinition* definition)
{
    definition->m_pNext = nullptr;
    definition->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = definition;
    else
        m_pFirst = definition;
    m_pLast = definition;
    ++m_Count;
}

void CLayerDefinitionList::Clear()
{
    CLayerDefinition* definition = m_pFirst;
    while (definition != nullptr)
    {
        CLayerDefinition* next = definition->m_pNext;
        if (m_Disposal == 1)
        {
            definition->m_Elements.Clear();
            delete definition;
        }
        definition = next;
    }
    m_pFirst = nullptr;
    m_pLast = nullptr;
    m_Count = 0;
}
